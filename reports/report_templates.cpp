#include "reports/report_catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The templates live in a static library: its resources are registered by hand.
static void registerShippedTemplates() {
    static const bool done = [] {
        Q_INIT_RESOURCE(templates);
        return true;
    }();
    Q_UNUSED(done);
}

namespace kavrano::reports {

namespace {

const QString ResourceFolder = QStringLiteral(":/reports/");
const QString Extension = QStringLiteral(".kvr");

} // namespace

QString templatePath(const QString &programDir, const QString &templateName) {
    return QDir(programDir).absoluteFilePath(QStringLiteral("reports/") + templateName + Extension);
}

QStringList shippedTemplates() {
    registerShippedTemplates();
    QStringList names;
    const QStringList files =
        QDir(ResourceFolder).entryList({QLatin1Char('*') + Extension}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        names << QFileInfo(file).completeBaseName();
    return names;
}

QStringList installTemplates(const QString &programDir) {
    QStringList written;
    const QStringList names = shippedTemplates();
    if (names.isEmpty())
        return written;
    const QString folder = QDir(programDir).absoluteFilePath(QStringLiteral("reports"));
    if (!QDir().mkpath(folder))
        throw TemplateError(QStringLiteral("%1: the folder cannot be created").arg(folder));
    for (const QString &name : names) {
        const QString target = templatePath(programDir, name);
        // A site's edited template is its own: only a missing file is written.
        if (QFileInfo::exists(target))
            continue;
        QFile source(ResourceFolder + name + Extension);
        if (!source.copy(target)) {
            // Another terminal starting in the same folder wrote it first.
            if (QFileInfo::exists(target))
                continue;
            throw TemplateError(QStringLiteral("%1: %2").arg(target, source.errorString()));
        }
        // Copies of resources are read-only; a site edits its templates.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
        written << target;
    }
    return written;
}

} // namespace kavrano::reports
