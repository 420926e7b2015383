set(GUNWALE_FOLDERS base group/all.h low low/inner mid top)
set(GUNWALE_TOOL_FOLDERS tool)
set(GUNWALE_USES_tool low)
