#include "reports/report_engine.h"

namespace kavrano::reports {

Template::Template() = default;
Template::Template(std::shared_ptr<const TemplateModel> model) : model_(std::move(model)) {}
const TemplateModel &Template::model() const { return *model_; }
QString Template::title() const { return {}; }
QStringList Template::dataNames() const { return {}; }
Template loadTemplate(const QString &path) { throw TemplateError(path + QStringLiteral(": not built yet")); }
Template parseTemplate(const QByteArray &, const QString &source) { throw TemplateError(source + QStringLiteral(": not built yet")); }
double lineHeight(TextStyle) { return 5; }
LaidOutReport layOut(const Template &, const DataSets &, CancelFlag) { throw TemplateError(QStringLiteral("not built yet")); }

} // namespace kavrano::reports
