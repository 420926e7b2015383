#pragma once
// An attached calibration editor on a canvas of the sample scene's picture
// size (704 x 576), and input injected as the mouse would give it.

#include <gtest/gtest.h>

#include "common/calib3d/editor/calibration_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "platform/win32/ui.h"

class EditorScene : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
        canvas.setOutputSize(704, 576);
        canvas.setPlane(1, &editor);
    }
    void TearDown() override {
        if (canvas.plane(1) == &editor) canvas.setPlane(1, nullptr);
    }

    int send(unsigned message, unsigned wParam, calib3d::Vec2 p) { return editor.onMessage(message, wParam, 0, p); }
    void move(calib3d::Vec2 p) { send(WM_MOUSEMOVE, 0, p); }
    void click(calib3d::Vec2 p) {
        move(p);
        send(WM_LBUTTONDOWN, MK_LBUTTON, p);
        send(WM_LBUTTONUP, 0, p);
    }
    // A line by its tool: a click on each end, the mouse moving between.
    void drawLine(unsigned tool, calib3d::Vec2 a, calib3d::Vec2 b) {
        editor.setTool(tool, true);
        click(a);
        click(b);
    }
    void drawAngle(calib3d::Vec2 first, calib3d::Vec2 vertex, calib3d::Vec2 second) {
        editor.setTool(SimpleCalibEditor::kAngleOnGround, true);
        click(first);
        click(vertex);
        click(second);
    }

    ConfigDataBase config;
    SimpleCalibEditor editor{&config};
    Canvas canvas{nullptr, nullptr};
};
