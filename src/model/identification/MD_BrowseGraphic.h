#pragma once

#include "core/isoVariablesGlobals.h"
#include "core/isoVersioIdiomatica.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>

namespace kelmo {

// A graphic overview of the resource: an image file named by the user, a multilingual
// description and the kind of file.
class MD_BrowseGraphic {
public:
    MD_BrowseGraphic();

    qint64 id = 0;
    QString FileName;
    VersioIdiomaticaPtr fileDescription;
    QString fileType;

    void Inicialitzar(const GlobalsPtr &var_globals);
    // A graphic in use needs a file name (IDENTIFICATION_7).
    bool Validar() const;
    // Inserts the graphic and its description's language versions when it is in use.
    void Gravar(qint64 ID_FK);
    // Reads the row and the description's language versions.
    void Load(qint64 browsegraphic_id);
    // tagName / MD_BrowseGraphic with fileName, fileDescription and fileType; nothing when not in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // Deletes the description's language versions; the row is deleted by the list.
    void Borrar();
    bool setfileName(const QString &str);
    // A multilingual text takes its texts through setTXT: this answers false.
    bool setfileDescription(const QString &str);
    bool setfileType(const QString &str);
    // True when the file name, the file type or the metaset-language description is not empty.
    bool inUse() const;

    static constexpr const char *Table = "MD_BROWSEGRAPHIC";

private:
    GlobalsPtr m_globals;
};

using BrowseGraphicPtr = std::shared_ptr<MD_BrowseGraphic>;

} // namespace kelmo
