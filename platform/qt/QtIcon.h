// Icon 128 as a QIcon, read from the bytes res/ compiles in, with both of its images.
#pragma once
#include <QIcon>

QIcon QtIcon_load(int resourceId);
