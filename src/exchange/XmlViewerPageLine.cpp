#include "core/MessageTexts.h"
#include "page/XmlViewerPage.h"
#include "platform/RuntimeError.h"

// What the viewer's page says in the interface language: kept apart from the transformation, which
// the preparing program runs without the program's texts.

namespace kelmo {

namespace {

// The line that tells the page shows the document as it is because its stylesheet was stopped,
// naming the one bound it passed.
QString lineOf(TransformBound bound, const QString &stylesheet)
{
    constexpr TransformBudget budget = kTransformBudget;
    QString passed;
    switch (bound) {
    case TransformBound::None:
        return {};
    case TransformBound::Memory:
        passed = messageText("visor.limitMemoria").arg(budget.memoryBytes >> 20);
        break;
    case TransformBound::Time:
        passed = messageText("visor.limitTemps").arg(budget.time.count() / 1000);
        break;
    case TransformBound::Templates:
        passed = messageText("visor.limitPlantilles").arg(budget.templateDepth);
        break;
    case TransformBound::Instructions:
        passed = messageText("visor.limitInstruccions").arg(budget.instructions / 1'000'000);
        break;
    case TransformBound::XPathSteps:
        passed = messageText("visor.limitPassos").arg(budget.xpathSteps / 1'000'000);
        break;
    case TransformBound::Page:
        passed = messageText("visor.limitPagina").arg(budget.htmlBytes >> 20);
        break;
    }
    return messageText("visor.transformacioAturada").arg(stylesheet, passed);
}

} // namespace

QString XmlViewerPage::stoppedLine(quint8 bound, const QString &stylesheet)
{
    return bound <= quint8(TransformBound::Page) ? lineOf(TransformBound(bound), stylesheet) : QString();
}

XmlViewerPage XmlViewerPage::render(const QString &path)
{
    try {
        return prepare(path);
    } catch (const Refused &refused) {
        throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("Kelmo.XmlViewer"),
            fileRefusalText(refused.why, refused.path));
    }
}

} // namespace kelmo
