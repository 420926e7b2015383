set(GUNWALE_FOLDERS base low mid top base)
set(GUNWALE_TOOL_FOLDERS tool low/inner)
set(GUNWALE_USES_mid low top)
set(GUNWALE_USES_tool low elsewhere)
