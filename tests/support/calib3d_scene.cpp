/*
 * Sets a 3D view's camera and draws the same scene through two back ends so that a test can
 * compare the pictures. Each back end gets its own view from the factory and its own run of the
 * build callback, so the callback runs twice and must not carry pointers from one view to the
 * next.
 */
#include "support/calib3d_scene.h"

#include "common/overlay/canvas/canvas.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/ui/style/style.h"
#include "host/sg/testhost/recording_host.h"
#include "host/sg/testhost/scene_render.h"

namespace testsupport {

void setCamera(V3D& view, const CameraSetting& c) {
    calib3d::Matrix4 m = identityMatrix();
    calib3d::eulerRotationMatrix(m, c.roll, c.tilt, c.pan);
    view.setLocalMatrix(m);
    view.setDistance(c.distance);
    view.setFocalLength(c.focal);
    view.setAspect(c.aspect);
    view.setPrincipalPoint(c.principalX, c.principalY);
}

ScenePictures drawSceneBothWays(int width, int height, const std::function<void(V3D&)>& build) {
    return drawViewBothWays(width, height, [] { return std::make_unique<V3D>(); }, build);
}

ScenePictures drawViewBothWays(int width, int height, const std::function<std::unique_ptr<V3D>()>& make,
                               const std::function<void(V3D&)>& build) {
    ScenePictures out;
    if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
    {
        // The canvas goes first: taking the plane out would clear the picture.
        std::unique_ptr<V3D> owned = make();
        V3D& view = *owned;
        Canvas canvas(nullptr, nullptr);
        canvas.setOutputSize(width, height);
        canvas.setPlane(1, &view);
        build(view);
        out.gdiplus = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
        canvas.attach(nullptr, out.gdiplus.get(), nullptr);
    }
    sgtest::RecordingHost host;
    host.offerAll();
    {
        SGBuilderProxy proxy;
        // A failed bind returns early: the GDI+ picture is filled, the builder picture stays null
        // and balanced stays false.
        if (!proxy.bind(&host)) return out;
        Canvas canvas(nullptr, nullptr);
        canvas.setProxy(&proxy);
        canvas.setOutputSize(width, height);
        // Declared after the canvas, this view is destroyed before it, unlike in the first pass.
        std::unique_ptr<V3D> owned = make();
        V3D& view = *owned;
        canvas.setPlane(1, &view);
        build(view);
        canvas.invalidateAll();
        canvas.redraw(true);
        out.builder = sgtest::renderScene(host, 0, width, height);
        // Detaches the view while both objects still exist; the scene has already been rendered
        // into its bitmap.
        canvas.setPlane(1, nullptr);
    }
    // Read after the scope closes, so host calls made during the teardown of canvas and proxy
    // count too.
    out.balanced = host.balanced() && host.errors().empty();
    return out;
}

}  // namespace testsupport
