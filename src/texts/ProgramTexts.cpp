/*
 * Holds the texts that language files do not carry, each under a key in Catalan, Spanish and
 * English, and puts them into the interface's text collection in the one language that fits the
 * loaded file. A loader in Inicialitzadors.cpp clears the collection, fills in the catalogue rows,
 * then calls addProgramTexts with the file's LANGID value, or with "CA" for the built-in Catalan.
 * That code is reduced to one of three languages, and the matching column of every row is added.
 * The table is constant and the functions keep no state of their own, so a change of language
 * means clearing and loading the collection again.
 */
#include "ProgramTexts.h"

#include "core/LanguageTexts.h"

namespace kelmo::texts {

namespace {

// clang-format off
const ProgramText kProgramTexts[] = {
    // Texts of messages and windows that the language files do not carry.
    {"SPATIALREPRESENTATION_6",
        "Falta el tipus de representació espacial: grid o vectorial.",
        "Falta el tipo de representación espacial: malla (grid) o vectorial.",
        "Missing spatial representation type: grid or vector."},
    {"TEXTS_1",
        "El text conté caràcters de control (com un salt de línia manual) que no es poden desar: esborreu-los.",
        "El texto contiene caracteres de control (como un salto de línea manual) que no se pueden guardar: bórrelos.",
        "The text holds control characters (such as a manual line break) that cannot be kept: remove them."},
    {"NUMBERS_1",
        "«%1» no és un nombre: no s'ha desat.",
        "«%1» no es un número: no se ha guardado.",
        "“%1” is not a number: it was not stored."},
    {"frm_About.lblDisclaimer",
        "© Organització Vosk. Tots els drets reservats.",
        "© Organización Vosk. Todos los derechos reservados.",
        "© Vosk Organisation. All rights reserved."},
    {"mdiMain.filtreBDD",
        "Bases de dades de Kelmo (*.mdb)",
        "Bases de datos de Kelmo (*.mdb)",
        "Kelmo databases (*.mdb)"},
    {"mdiMain.filtreTotsElsFitxers", "Tots els fitxers (*)", "Todos los archivos (*)", "All files (*)"},
    {"frm_Metaset_Filter.bFilterContact_Tooltip",
        "Mostrar només les metadades amb aquest contacte",
        "Mostrar solo los metadatos con este contacto",
        "Show only the metadata with this contact"},
    {"frm_Metaset_Filter.bFilterKeyword_Tooltip",
        "Mostrar les metadades amb aquesta paraula clau",
        "Mostrar los metadatos con esta palabra clave",
        "Show the metadata with this keyword"},
    {"frm_Seleccio_Datasets.nombreMetadades",
        "Metadades a la llista:",
        "Metadatos en la lista:",
        "Metadata records listed:"},
    {"frm_Seleccio_Datasets.filtreActiu", "(filtre actiu)", "(filtro activo)", "(filter on)"},
    {"globals.errorObrint",
        "No s'ha pogut obrir la base de dades:",
        "No se ha podido abrir la base de datos:",
        "The database could not be opened:"},
    {"globals.motiu", "Motiu:", "Motivo:", "Reason:"},
    {"globals.motiuNoExisteix", "el fitxer no existeix.", "el archivo no existe.", "the file does not exist."},
    {"globals.motiuCarpeta",
        "és una carpeta, no un fitxer.",
        "es una carpeta, no un archivo.",
        "it is a folder, not a file."},
    {"globals.motiuNoBdD",
        "el fitxer no és una base de dades.",
        "el archivo no es una base de datos.",
        "the file is not a database."},
    {"globals.motiuAltraVersio",
        "la base de dades no és de Kelmo o és d'una altra versió.",
        "la base de datos no es de Kelmo o es de otra versión.",
        "the database is not a Kelmo database or is of another version."},
    {"globals.obertaPredeterminada",
        "S'ha obert la base de dades predeterminada:",
        "Se ha abierto la base de datos predeterminada:",
        "The default database has been opened:"},
    {"globals.ferPredeterminada",
        "Vols que la base de dades predeterminada passi a ser la de la configuració? Si respons que no, el proper cop es tornarà a provar la base de dades configurada.",
        "¿Quiere que la base de datos predeterminada pase a ser la de la configuración? Si responde que no, la próxima vez se volverá a probar la base de datos configurada.",
        "Do you want the default database to become the configured one? If you answer No, the configured database is tried again at the next start."},
    {"okFolder.crear",
        "El directori no existeix. Vol crear-lo?",
        "El directorio no existe. ¿Desea crearlo?",
        "The folder does not exist. Do you want to create it?"},
    {"okFolder.noCreat",
        "No és possible crear el directori:",
        "No es posible crear el directorio:",
        "The folder cannot be created:"},
    {"frm_ImportacioMD.noImportades",
        "Metadades no importades (vegeu el registre d'errors):",
        "Metadatos no importados (vea el registro de errores):",
        "Metadata records not imported (see the error log):"},
    {"frm_ExportacioXML.de", "de", "de", "of"},
    {"frm_ExportacioXML.resAExportar",
        "Cap metadada per exportar. Res a fer.",
        "Ningún metadato que exportar. Nada que hacer.",
        "No metadata record to export. Nothing to do."},
    {"frm_ExportacioXML.errorCancellada",
        "Exportació cancel·lada: es conserven els documents ja escrits, sense paquet ZIP",
        "Exportación cancelada: se conservan los documentos ya escritos, sin paquete ZIP",
        "Export cancelled: the documents already written are kept, without a ZIP package"},
    {"frm_ExportacioXML.errorNoExportada",
        "No exportada: exportació cancel·lada",
        "No exportado: exportación cancelada",
        "Not exported: the export was cancelled"},
    {"frm_ExportacioXML.errorZIP",
        "Documents escrits, però no s'ha pogut crear el paquet ZIP",
        "Documentos escritos, pero no se ha podido crear el paquete ZIP",
        "Documents written, but the ZIP package could not be made"},
    {"frm_Language.nomRepetit",
        "Un altre idioma ja té aquest nom en català.",
        "Otro idioma ya tiene este nombre en catalán.",
        "Another language already has this Catalan name."},
    {"frm_Language.errorGuardant",
        "No s'ha pogut desar l'idioma:",
        "No se ha podido guardar el idioma:",
        "The language could not be saved:"},
    {"frm_Language.errorEliminant",
        "No s'ha pogut eliminar l'idioma:",
        "No se ha podido eliminar el idioma:",
        "The language could not be deleted:"},
    {"frm_Publicacio.adrecaIncorrecta",
        "L'adreça del catàleg no és una adreça http o https vàlida:",
        "La dirección del catálogo no es una dirección http o https válida:",
        "The catalogue address is not a valid http or https address:"},
    {"frm_Publicacio.paginaNoCarregada",
        "No s'ha pogut carregar la pàgina del catàleg:",
        "No se ha podido cargar la página del catálogo:",
        "The catalogue page could not be loaded:"},
    {"frm_Publicacio.fitxerBuit",
        "L'arxiu és buit: no s'envia.",
        "El archivo está vacío: no se envía.",
        "The file is empty: it is not sent."},
    {"frm_Publicacio.enviant", "Enviant l'arxiu...", "Enviando el archivo...", "Sending the file..."},
    {"frm_Publicacio.enviat",
        "El catàleg ha acceptat l'arxiu.",
        "El catálogo ha aceptado el archivo.",
        "The catalogue accepted the file."},
    {"frm_Publicacio.errorEnviament", "L'enviament ha fallat:", "El envío ha fallado:", "The upload failed:"},
    {"frm_Publicacio.clauPublicacio",
        "Clau de publicació d'aquesta instal·lació:",
        "Clave de publicación de esta instalación:",
        "Publication key of this installation:"},
    {"frm_MD_Metadata.vistaSenseCarpeta",
        "La carpeta de l'arxiu no existeix.",
        "La carpeta del archivo no existe.",
        "The file's folder does not exist."},
    {"frm_MD_Metadata.vistaSenseArxiu", "L'arxiu no existeix.", "El archivo no existe.", "The file does not exist."},
    {"frm_MD_Metadata.vistaNoImatge",
        "L'arxiu no és una imatge que es pugui mostrar.",
        "El archivo no es una imagen que se pueda mostrar.",
        "The file is not a picture that can be shown."},
    {"frm_MD_Metadata.fullsNoCarregats",
        "No s'han pogut carregar els fulls de la sèrie:",
        "No se han podido cargar las hojas de la serie:",
        "The series' sheets could not be read:"},
    {"frm_MD_Metadata.fullIdentificadorCanviat",
        "Un altre full ja té aquest identificador. El full s'ha desat amb l'identificador",
        "Otra hoja ya tiene este identificador. La hoja se ha guardado con el identificador",
        "Another sheet already has this identifier. The sheet was saved with the identifier"},

    // Fixed captions of windows and dialogs, and the texts they show in place of a missing value.
    {"frm_MD_Metadata.tabAjuda", "Ajuda", "Ayuda", "Help"},
    {"frm_MD_Metadata.tabErrors", "Errors", "Errores", "Errors"},
    {"frm_MD_Metadata.senseContacte", "[sense contacte]", "[sin contacto]", "[no contact]"},
    {"frm_MD_Metadata.vistaPrevia", "Vista prèvia:", "Vista previa:", "Preview:"},
    {"frm_MD_Metadata.senseVistaPrevia", "Sense vista prèvia", "Sin vista previa", "No preview"},
    {"frm_MD_Metadata.carregantFulls", "Carregant...", "Cargando...", "Loading..."},
    {"conjuntDeDades", "Conjunt de dades", "Conjunto de datos", "Dataset"},
    {"CI_ResponsibleParty.senseNom", "Sense contacte", "Sin contacto", "No contact"},
    {"frm_CI_Citation.senseResponsable", "[sense responsable]", "[sin responsable]", "[no responsible party]"},
    {"frm_CI_Citation.dobleClic", "Doble clic per editar", "Doble clic para editar", "Double-click to edit"},
    {"frm_LI_ProcessStep.senseProcessador", "[sense processador]", "[sin procesador]", "[no processor]"},
    {"frm_MultiIdioma.esborrar", "Esborrar", "Borrar", "Delete"},
    {"frm_MultiIdioma.senseIdioma",
        "Cal especificar l'idioma de la metadada",
        "Hay que especificar el idioma del metadato",
        "The language of the metadata must be given"},
    {"frm_ImagePreview.Caption", "Vista prèvia", "Vista previa", "Preview"},
    {"CodeCombo.noALaLlista",
        "El codi '%1' no apareix a la llista!",
        "¡El código '%1' no aparece en la lista!",
        "The code '%1' is not in the list!"},
    {"frm_Language.eliminar", "Eliminar idioma?", "¿Eliminar idioma?", "Delete the language?"},
    {"frm_Map.cerca", "Cerca", "Búsqueda", "Search"},
    {"frm_Map.requadre", "Rectangle envolupant", "Rectángulo envolvente", "Bounding box"},
    {"frm_Map.ciutats", "Ciutats", "Ciudades", "Cities"},
    {"frm_Map.nomenclator", "Nomenclàtor", "Nomenclátor", "Gazetteer"},
    {"PROJ4.errorTransformant",
        "Error en transformar les coordenades: reviseu les coordenades i els paràmetres de la transformació.",
        "Error al transformar las coordenadas: revise las coordenadas y los parámetros de la transformación.",
        "Error transforming coordinates: check the coordinates and the parameters of the transformation."},
    {"frm_Conversor_Coordenades.Label14",
        "VERSIO ANTIGA!!!!!!!!!1",
        "VERSIÓN ANTIGUA!!!!!!!!!1",
        "OLD VERSION!!!!!!!!!1"},
    {"frm_Map.BboxActual", "Rectangle actual", "Rectángulo actual", "Current box"},
    {"frm_Map.BboxSelect", "Dibuixar un rectangle", "Dibujar un rectángulo", "Draw a box"},
    {"frm_Map.ZoomIn", "Apropar", "Acercar", "Zoom in"},
    {"frm_Map.ZoomOut", "Allunyar", "Alejar", "Zoom out"},
    {"frm_Map.Pan", "Desplaçar", "Desplazar", "Pan"},
    {"frm_Map.FullExtent", "Extensió completa", "Extensión completa", "Full extent"},
    {"frm_Map.Clean", "Netejar", "Limpiar", "Clear"},
    {"frm_ExportacioXML.titol", "Títol", "Título", "Title"},
    {"ImportarXML.fitxerNoTrobat",
        "Error, no s'ha trobat el fitxer:",
        "Error, no se ha encontrado el archivo:",
        "Error, file not found:"},
    {"ImportarXML.errorImportIni",
        "Error al fitxer 'import.ini'",
        "Error en el archivo 'import.ini'",
        "Error in the file 'import.ini'"},
    {"ImportarXML.errorObrint", "Error en obrir l'XML:", "Error al abrir el XML:", "Error opening the XML:"},
    {"HelpWindow.noTrobada",
        "No s'ha trobat la pàgina d'ajuda %1.",
        "No se ha encontrado la página de ayuda %1.",
        "The help page %1 could not be found."},
    {"frm_Xtra.Label4",
        "Un mapa sense metadades és un mapa sense memòria. [Anònim]",
        "Un mapa sin metadatos es un mapa sin memoria. [Anónimo]",
        "A map without metadata is a map without memory. [Anonymous]"},
    {"frm_Xtra.Label2",
        "Qui descriu bé les dades estalvia feina a qui les haurà de trobar. [Anònim]",
        "Quien describe bien los datos ahorra trabajo a quien tendrá que encontrarlos. [Anónimo]",
        "Whoever describes data well saves work for whoever must find it. [Anonymous]"},
    {"frm_Xtra.Label3",
        "Les coordenades diuen on és una cosa; les metadades diuen què és, qui la va fer i quan. [Anònim]",
        "Las coordenadas dicen dónde está una cosa; los metadatos dicen qué es, quién la hizo y cuándo. [Anónimo]",
        "Coordinates say where a thing is; metadata says what it is, who made it and when. [Anonymous]"},
    {"frm_Xtra.Label1",
        "Primer validar, després gravar. [Anònim]",
        "Primero validar, después grabar. [Anónimo]",
        "Validate first, save later. [Anonymous]"},
    {"frm_Xtra.Command1", "&Continuar arriscant", "&Continuar arriesgando", "&Carry on regardless"},
};
// clang-format on

} // namespace

// Gives the whole table, all three languages of each row, to a caller that needs more than the
// loaded language. The span owns nothing: it points at the constant array itself, which lasts as
// long as the program, so it may be kept and copied freely. Its elements are const, so a text can
// be changed only in the table above.
std::span<const ProgramText> programTexts()
{
    // The span takes its length from the array's type, so a row added to the table is counted
    // without a number to update elsewhere. This holds only while kProgramTexts is a real array: a
    // bare pointer would carry no length.
    return kProgramTexts;
}

// Reduces a language code to one of the three languages the table is written in. Every input has
// an answer and none is reported as wrong, so a caller need not check the code first. Only whole
// codes match: " es " gives Spanish, while "ES-MX", "ESP" or "EN-GB" match nothing and end as
// Catalan.
ProgramLanguage programLanguage(const QString &langid)
{
    // The code may come straight from a language file, where case and surrounding blanks are up to
    // whoever wrote it: " en " becomes "EN" here. Blanks inside the code stay, so "E N" is not
    // recognised. The comparisons below are case-sensitive and rely on the capitals made here.
    const QString code = langid.trimmed().toUpper();
    // "IT" shares the Spanish texts because the table has no Italian column: with an Italian
    // language file, the catalogue's texts come from that file and the program's own appear in
    // Spanish. Without this case they would fall through to Catalan.
    if (code == QLatin1String("ES") || code == QLatin1String("IT"))
        return ProgramLanguage::Spanish;
    // A further language needs more than another test here: it also takes a value of
    // ProgramLanguage, a text in every row of the table and a case in programText.
    if (code == QLatin1String("EN"))
        return ProgramLanguage::English;
    // Catches "CA", which LoadLangCAT passes, together with an empty code and any code not tested
    // above: "FR", for example, gives the program's texts in Catalan beside the French ones of the
    // file. An unknown code is therefore no reason for a load to fail.
    return ProgramLanguage::Catalan;
}

// Picks one language's column of a row and decodes it into a string of its own, independent of the
// table. There is no falling back from one language to another for a single row: a Spanish or
// English text left empty comes out empty, not in Catalan, so each row needs all three. Markers
// such as %1 are returned as they stand for the caller to fill in, and must therefore appear in
// every language of the row.
QString programText(const ProgramText &text, ProgramLanguage language)
{
    // Written without a default, so that a compiler that warns of unhandled enumerators can point
    // here when ProgramLanguage gains a value.
    switch (language) {
    case ProgramLanguage::Spanish:
        // The texts are UTF-8 and must be decoded as such: the "ú" of "Búsqueda" is two bytes, and
        // read as Latin-1 it would show as two wrong characters.
        return QString::fromUtf8(text.spanish);
    case ProgramLanguage::English:
        return QString::fromUtf8(text.english);
    // Leaves the switch for the return below it, which the function needs in any case: a value
    // outside the enumerators would otherwise run off the end without returning a string.
    case ProgramLanguage::Catalan:
        break;
    }
    return QString::fromUtf8(text.catalan);
}

// Adds every row to the collection and removes nothing, so the caller must have cleared the
// previous language's texts. In LoadLang it must also follow the catalogue rows, since the code
// passed as langid is itself read from the collection under "LANGID". Whatever Add throws passes
// through and leaves the collection partly filled; LoadLang then starts again with LoadLangCAT,
// which clears it first.
void addProgramTexts(LanguageTexts &texts, const QString &langid)
{
    // Settled once, before the first text is added, so that all rows come out in the same language
    // and the code is not worked out again for each.
    const ProgramLanguage language = programLanguage(langid);
    // Rows go in by table order, under their keys unchanged. For langid "en", the row
    // "frm_Map.cerca" is added as "Search"; for "it" as "Búsqueda"; for "CA" as "Cerca". Keys are
    // read as Latin-1, which suits them because they are plain ASCII; an accented letter belongs
    // in the texts, not in a key. Nothing here compares a key with those already in the
    // collection, so a new row's key should differ from the catalogue's and from the other rows'.
    for (const ProgramText &text : kProgramTexts)
        texts.Add(QString::fromLatin1(text.key), programText(text, language));
}

} // namespace kelmo::texts
