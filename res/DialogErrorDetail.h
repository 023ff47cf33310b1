// The detail window of the fatal error report, "エラーの詳細": a read-only multi-line edit with
// the captured log lines and an OK button. It is built in memory rather than kept as a resource
// (the error framework must show it even when resources cannot be loaded), but its layout is
// data like any dialog's, so both hosts build it from this one table.
#pragma once
#include "res/DialogTemplate.h"

extern const Res_DialogTemplate Res_dialogErrorDetail;
