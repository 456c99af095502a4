#pragma once

#include "platform/FoundFile.h"

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <exception>

namespace kelmo {

// What a transformation may cost a page: it is stopped as it passes any of these, and the page
// shows the document as it is, with a line saying so. A stylesheet of a few lines can make its
// output double at each level, so that neither its size nor its depth bounds what it makes.
struct TransformBudget {
    // Nested templates, and variables in scope (libxslt's own defaults are 3000 and 15000).
    int templateDepth = 1000;
    int templateVariables = 15000;
    // Instructions carried out, and steps of the XPath expressions they evaluate.
    unsigned long instructions = 20'000'000;
    unsigned long xpathSteps = 200'000'000;
    // The memory the libraries hold for the transformation, checked at each allocation; a single
    // step that would take it past four times this is refused outright.
    qint64 memoryBytes = qint64(64) << 20;
    std::chrono::milliseconds time {5000};
    // The page it writes, which Qt lays out whole, at some forty times its size.
    qint64 htmlBytes = qint64(2) << 20;
};
constexpr TransformBudget kTransformBudget {};

// The bound of the budget a transformation was stopped at.
enum class TransformBound : quint8 { None, Memory, Time, Templates, Instructions, XPathSteps, Page };

// What the XML viewer shows of a file: HTML made by the stylesheet that the document's own
// "xml-stylesheet" instruction names, when that is a local file and the transformation works;
// otherwise the document itself, indented.
//
// The file may come from anywhere, so nothing in it may reach further than reading local files:
// the document and the stylesheet are parsed without network access and without loading external
// entities, and the transformation may not write files, make folders or use the network.
struct XmlViewerPage {
    QString text;
    bool html = false;
    // The stylesheet that made the HTML; empty for the indented document.
    QString stylesheet;
    // The stylesheet whose transformation was stopped so, when one was, and the bound it met.
    QString stoppedStylesheet;
    quint8 stoppedBound = 0;

    // The file refused as it was found, which the program words in the interface language.
    struct Refused : std::exception {
        Refused(platform::FileRefusal why, const QString &path)
            : why(why)
            , path(path)
        {
        }
        const char *what() const noexcept override { return "refused"; }
        platform::FileRefusal why;
        QString path;
    };

    // Throws RuntimeError when the file cannot be read or is not well-formed XML, in words.
    static XmlViewerPage render(const QString &path);
    // The same without the program's texts, as the preparing program makes it: throws Refused for
    // a file refused as it was found, and RuntimeError for one that is not well-formed XML.
    static XmlViewerPage prepare(const QString &path);
    // The local stylesheet the instruction names, resolved against the document's folder; empty
    // for none, for a network address, or for a file that does not exist.
    static QString stylesheetOf(const QString &instruction, const QString &documentPath);
    // The line that says the stylesheet was stopped at the one bound it met (stoppedBound).
    static QString stoppedLine(quint8 bound, const QString &stylesheet);
};

} // namespace kelmo
