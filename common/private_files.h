// Files that hold the site's data (the SQLite database, the work files of printed bills) are
// readable by their owner only, or by the owner's group where the program folder is shared
// with a group.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kavrano {

// 0660 when `dir` is shared with a group (group-writable, or the setgid bit that makes new
// files take the folder's group), else 0600.
QFileDevice::Permissions privateFileMode(const QString &dir);

// Opens `file` as `mode` says; a file it creates gets privateFileMode of its folder, an
// existing one keeps its mode.
bool openPrivately(QFile &file, QIODevice::OpenMode mode);

// Creates `path` empty with privateFileMode of its folder when it does not exist; an
// existing file keeps its mode. Gives false when it could not be created.
bool createPrivateFile(const QString &path);

// Writes the last printout of a kind into the program folder, created with privateFileMode;
// a folder that cannot be written does not stop the printout.
void keepWorkFile(const QString &programDir, const QString &name, const QByteArray &bytes);

} // namespace kavrano
