#pragma once

#include <QString>

namespace kelmo {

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
    // A line that says, in the interface language, what the page leaves out and why: the
    // stylesheet's HTML when its transformation was stopped at what the viewer allows a page.
    QString leftOut;
    // The stylesheet whose transformation was stopped so, when one was, and the bound it met.
    QString stoppedStylesheet;
    quint8 stoppedBound = 0;

    // Throws RuntimeError when the file cannot be read or is not well-formed XML.
    static XmlViewerPage render(const QString &path);
    // The local stylesheet the instruction names, resolved against the document's folder; empty
    // for none, for a network address, or for a file that does not exist.
    static QString stylesheetOf(const QString &instruction, const QString &documentPath);
    // The line that says the stylesheet was stopped at the one bound it met (stoppedBound).
    static QString stoppedLine(quint8 bound, const QString &stylesheet);
};

} // namespace kelmo
