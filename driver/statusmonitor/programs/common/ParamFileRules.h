// Which parameter file a program may delete after reading it: only a file that one of the
// writers made (its name starts with a writer's prefix, StmProgramNames.h) directly inside one
// of the given folders (the temporary folder, the set-up folder). A name with "..", a forward
// slash or a stream colon past the drive is never one. Plain C++; ASCII case ignored.
#pragma once

#include <string>
#include <vector>

bool StmIsWriterParamFile(const std::wstring& fullPath, const std::vector<std::wstring>& folders);
