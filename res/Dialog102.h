// Dialog template 102, the main window: caption, font, size and its seventeen controls in the
// order that is also their tab order.
#pragma once
#include "res/DialogTemplate.h"

extern const Res_DialogTemplate Res_dialog102;
