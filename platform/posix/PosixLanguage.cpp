// Reading the user's language from the environment (PosixLanguage.h).
#include "platform/posix/PosixLanguage.h"

#include "text/TextLanguage.h"

#include <cstdlib>

std::string PosixLanguage_fromEnvironment(const std::vector<std::string>& available)
{
    return TextLanguage_choose(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                               std::getenv("LANG"), available);
}
