// Found in place of the system's windows.h by the portable core's own sources in the Windows
// build (cmake/Layers.cmake, pm_core_guard): the core reaches Windows only through the
// interfaces platform/win32/ implements.
#error "the portable core does not include windows.h: what needs it belongs in platform/win32/"
