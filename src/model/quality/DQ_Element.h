#pragma once

#include "DQ_QuantitativeResult.h"
#include "DQ_ResultCollection.h"
#include "core/isoVariablesGlobals.h"
#include "core/isoVersioIdiomatica.h"
#include "platform/XmlDocument.h"

#include <QDate>
#include <QList>
#include <functional>
#include <memory>

namespace kelmo {

// One quality report of a data-quality section: its kind (a value of the report-kind list, whose
// English name is the name of its ISO 19139 element), the measure and the evaluation method, the
// evaluation date, its conformance results and its quantitative result.
class DQ_Element {
public:
    GlobalsPtr globals;
    qint64 id = 0;
    CodeElementPtr tipusReport = std::make_shared<isoCodeListElement>(); // id -1: no kind
    VersioIdiomaticaPtr nameOfMeasure = std::make_shared<isoVersioIdiomatica>();
    VersioIdiomaticaPtr measureDescription = std::make_shared<isoVersioIdiomatica>();
    VersioIdiomaticaPtr evaluationMethodDescription = std::make_shared<isoVersioIdiomatica>();
    QDate dateTime; // invalid: not given
    ResultCollectionPtr result = std::make_shared<DQ_ResultCollection>();
    QuantitativeResultPtr resultQuantitative = std::make_shared<DQ_QuantitativeResult>();

    // Initialises the children with var_globals; their content stays.
    void Inicialitzar(const GlobalsPtr &var_globals);
    // -1, and nothing stored, when the element is not in use; else stores it with its results and
    // answers its new identifier.
    qint64 Gravar();
    void Load(qint64 dqelement_id);
    void Borrar();
    bool Validar(bool isMsgBox, const QString &const_del_camp) const;
    // A document's report element holds at most two results, so the results that are written
    // (the conformance results that write themselves, then the quantitative result) fill one
    // copy of the element per pair: this many copies, at least one; none when not in use.
    int reportCount() const;
    // Appends tagName (the kind's English name) holding the element with the pair of results of
    // copy part (0 for the first); nothing when it is not in use or tagName is no element name.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName, int part = 0) const;

    // A text in the metaset language, a result (whatever it holds) or a quantitative value.
    bool inUse() const;
    // True when the kind is a value of the report-kind list that can name an XML element.
    bool hasKnownKind() const;

    bool setnameOfMeasure(const QString &text);
    bool setmeasureDescription(const QString &text);
    bool setevaluationMethodDescription(const QString &text);
    // "yyyy-mm-dd" or the system's short format; the empty text clears it.
    bool setdateTime(const QString &text);
    // A copy that shares nothing mutable; it keeps the same kind (a value of the list).
    std::shared_ptr<DQ_Element> Clone() const;

    static constexpr int ResultsPerReport = 2;

private:
    // One writer for each result that is written, in document order; each fills a result element.
    QList<std::function<void(const platform::XmlElement &)>> resultWriters() const;
};

using ElementPtr = std::shared_ptr<DQ_Element>;

} // namespace kelmo
