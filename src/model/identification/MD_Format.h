#pragma once

#include "DistributionSupport.h"

#include <QString>
#include <memory>

namespace kelmo {

// One format in which a distributor offers the data: name, version, specification and file
// decompression technique, plain texts.
class MD_Format {
public:
    qint64 id = 0;
    QString name;
    QString version;
    QString specification;
    QString fileDecompressionTechnique;

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    // Inserts the format as a new MD_FORMAT row and answers its identifier; -1, writing nothing,
    // when the format holds nothing.
    qint64 Gravar();
    // Nothing changes when there is no such row.
    void Load(qint64 format_id);
    void Borrar();
    // A format in use needs both its name and its version.
    bool Validar() const;
    bool inUse() const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    bool setname(const QString &str);
    bool setversion(const QString &str);
    // A version nobody knows (an FGDC file that gives none) is the text "unknown", in any letter
    // case: it counts as given, and the export writes it as unknown rather than as a version.
    bool versionUnknown() const;
    static QString unknownVersion() { return QStringLiteral("unknown"); }

    static constexpr const char *Table = "MD_FORMAT";

private:
    GlobalsPtr m_globals;
};

using FormatPtr = std::shared_ptr<MD_Format>;

} // namespace kelmo
