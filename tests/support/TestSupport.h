// Helpers shared by every test binary.
#pragma once
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

namespace lumora::test {

// A private temporary directory that lives as long as the object. Every
// folder the program derives from the environment (XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME, TMPDIR) can be pointed into it with
// redirectUserFolders().
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Points the XDG folders and TMPDIR below this directory.
    void redirectUserFolders() const;

private:
    QTemporaryDir dir_;
};

// Absolute path of a fixture under tests/data.
QString dataFile(const QString& name);

// The peak of this process's resident memory starts again from what it holds
// now; PeakResidentBytes() reads the peak since then and ResidentBytes() what
// it holds now.
void ResetPeakResident();
uint64_t PeakResidentBytes();
uint64_t ResidentBytes();

} // namespace lumora::test
