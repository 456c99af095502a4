#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <libxml/tree.h>

namespace kelmo::platform {

class FoundFile;

// A handle on one element of an XmlDocument; it does not own the element.
// Qualified names ("gco:CharacterString") resolve their prefix to a namespace declared in scope
// (as a rule on the document's root); an unprefixed name takes the default namespace when one is
// declared. A prefix that is not declared is an error, so every document written is
// namespace-well-formed.
class XmlElement {
public:
    XmlElement() = default;
    explicit XmlElement(xmlNodePtr node)
        : m_node(node)
    {
    }

    xmlNodePtr node() const { return m_node; }
    bool isNull() const { return m_node == nullptr; }
    bool operator==(const XmlElement &other) const { return m_node == other.m_node; }

    // A new element in this element's document, not yet attached (if never, its XmlDocument frees it).
    XmlElement createElement(const QString &qualifiedName) const;
    void appendChild(const XmlElement &child);

    QString name() const; // the qualified name, prefix included
    QString text() const;
    // Texts and attribute values are written without the characters no XML document can hold
    // (xmlText of Text.h), which XmlDocument::droppedCharacters counts.
    void addText(const QString &text);
    QString attribute(const QString &qualifiedName) const;
    void setAttribute(const QString &qualifiedName, const QString &value);
    bool hasAttribute(const QString &qualifiedName) const;

    QList<XmlElement> children() const;
    XmlElement firstChild(const QString &qualifiedName = {}) const;
    XmlElement parent() const;

private:
    xmlNodePtr m_node = nullptr;
};

// An XML document owned by libxml2.
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument &&other) noexcept;
    XmlDocument &operator=(XmlDocument &&other) noexcept;
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    // Creates the root element, declaring each (prefix, URI) namespace on it; an empty prefix
    // declares the default namespace. A root made again replaces the whole tree: the elements of
    // the old one are freed.
    XmlElement createRoot(const QString &qualifiedName, const QList<QPair<QString, QString>> &namespaces);
    XmlElement root() const;
    xmlDocPtr doc() const { return m_doc; }

    // Throws RuntimeError with the parser's reason, its line and the line's first 200 characters.
    // A document that declares entities is refused too: reading a node's text expands them, and a
    // few declarations can make a small file stand for gigabytes of text. A text node of more than
    // ten million characters is refused as well.
    static XmlDocument parse(const QByteArray &data);
    // The same, read from the file in pieces, never whole in memory; a file that cannot be opened
    // throws with the reason. A database file this program has open is not opened at all: it throws
    // ErrorNumber::OpenDatabaseFile.
    static XmlDocument parseFile(const QString &path);
    // The file found, read through what was found, no further than the size it was found with and
    // at most kLargestFile; path names it in what is said.
    static XmlDocument parseFile(const FoundFile &found, const QString &path);
    // The largest file read as a document: its tree is held whole.
    static constexpr qint64 kLargestFile = qint64(256) << 20;
    static XmlDocument parse(QIODevice &source);
    QByteArray toBytes(const char *encoding = "ISO-8859-1", bool indent = true) const;
    // A comment or processing instruction added at the end of the document's prolog (before the
    // root when the root is made after it), written as texts are. The caller keeps out what would
    // end it early ("--", "?>"), after taking the text through writable().
    void appendComment(const QString &text);
    void appendInstruction(const QString &target, const QString &data);
    // The text as it will be written into the document, so that a caller can mend what remains;
    // what it loses is counted as the document's texts' losses are.
    QString writable(const QString &text);
    // How many characters that no XML document can hold were left out of the texts written into
    // this document since it was made or last asked.
    qsizetype droppedCharacters();

private:
    xmlDocPtr m_doc = nullptr;
};

// Whether libxml2 takes the text as an xs:anyURI: the very check that schema validation makes.
bool isAnyUri(const QString &text);

} // namespace kelmo::platform
