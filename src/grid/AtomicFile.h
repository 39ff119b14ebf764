#pragma once

#include <QByteArray>
#include <QString>

// Files the client writes for the member (a spreadsheet, a PDF) appear
// complete or not at all: the bytes go to a new file beside the target,
// which replaces the target only once everything is written.
namespace AtomicFile {

// False, with the system's reason, when the file could not be written; an
// existing file of that name is then left as it was.
bool Write(const QString& fileName, const QByteArray& bytes, QString* error = nullptr);

} // namespace AtomicFile
