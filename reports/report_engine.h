// The report engine: templates of our own (docs/report-templates.md), filled from named row
// sets and laid out without any user interface, then written as plain text, CSV or HTML here
// and drawn (preview, print, PDF) by report_paint.h.
#pragma once

#include "reports/report_data.h"
#include "reports/report_pages.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace kavrano::reports {

// A template that cannot be read or understood, or data it refers to that is missing. The
// message names the template's path (and the line, field or row set at fault).
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Work given up because the user cancelled it.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled") {}
};

struct TemplateModel; // the parsed file; see report_template.h

class Template {
public:
    Template();
    explicit Template(std::shared_ptr<const TemplateModel> model);
    const TemplateModel &model() const;
    QString title() const;
    QStringList dataNames() const; // the row sets the template refers to, "xxx" included
    // The fields of row set `set` the template reads (lower case), so that a year of rows is
    // kept with only those columns.
    QStringList fieldsOf(const QString &set) const;

private:
    std::shared_ptr<const TemplateModel> model_;
};

// Reads the file at `path` each time; throws TemplateError naming the path.
Template loadTemplate(const QString &path);
// `source` names the template in errors (its path).
Template parseTemplate(const QByteArray &xml, const QString &source);

// A cancel flag the long steps look at between rows; nullptr: never cancelled.
using CancelFlag = const std::atomic_bool *;

LaidOutReport layOut(const Template &report, const DataSets &data, CancelFlag cancel = nullptr);

QString toText(const LaidOutReport &report);                 // pages split by a form feed
QByteArray toCsv(const Template &report, const DataSets &data); // UTF-8
QString toHtml(const Template &report, const DataSets &data);   // one self-contained page

} // namespace kavrano::reports
