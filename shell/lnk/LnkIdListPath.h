// The file-system path an IDList stands for, as far as our own decoder understands shell
// namespaces: My Computer, a volume and file entries; a network share and file entries; the
// user's files folder (%USERPROFILE%) and the file entries delegated to it; the Desktop and
// items relative to it. Internal to the codec.
#pragma once
#include "shell/lnk/LnkModel.h"
#include "shell/lnk/LnkTarget.h"

namespace lnk {

enum IdListResult { IdListPath, IdListNoPath, IdListUnknown };

IdListResult idListPath(const Lnk_IdList& list, const Lnk_Environment* env, std::u16string* out);

} // namespace lnk
