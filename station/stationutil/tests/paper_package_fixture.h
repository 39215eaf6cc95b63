// Fixtures of the tests that install custom-paper packages (the add-in's package road and the
// elevated admin operations): the installed module list naming the archive extractor, the temporary,
// definition and cache files; registered printers; ".paper" packages of a definition file and two
// colour profiles named with this process's id (the colour folder is the prefix's own).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

// The profiles of the packages: the custom paper's and the base medium's.
extern const std::wstring kPackageCustomProfile;
extern const std::wstring kPackageBaseProfile;
// The maintenance folder under the test folder (relative).
extern const std::wstring kPackageMaint;

// Writes the module list and the printer database naming the queues (serials P0, P1, ...), and
// copies the archive extractor under the test folder. Call before the database is first used.
void InstallPackageFixture(const std::vector<std::string>& queues);

// The paper definitions: base medium 2 and custom paper 20 on it naming customProfile.
std::string PackageDefinitions(const std::wstring& customProfile);
// A small output profile whose byte 100 is the tag.
std::vector<uint8_t> PackageProfile(uint8_t tag);
// Writes a ".paper" package under the test folder; returns its path.
std::wstring WritePaperPackage(const std::wstring& name, const std::wstring& customProfile);

std::wstring ColourFolder();
// Our profiles out of the colour folder.
void RemovePackageProfiles();
bool PathThere(const std::wstring& path);

}  // namespace kvtest
