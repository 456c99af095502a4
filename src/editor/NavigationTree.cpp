/*
 * Generates the editor's navigation tree as XML text in one of four languages and parses such a
 * text into a document. One table holds the nodes in document order with their depth, so the
 * languages share a single structure. navigationTreeText walks the table and keeps a stack of open
 * elements to place the end tags. parseNavigationTree drops the XML declaration, parses the rest
 * as UTF-8 and, on failure, has libxml2 parse the same bytes again to learn the reason and the
 * line. arbreXML holds the one document that the run shares.
 */
#include "NavigationTree.h"

#include "core/ConstantsControls.h"
#include "platform/RuntimeError.h"

#include <QStringList>
#include <iterator>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace kelmo {

namespace {

using CC = ConstantsControls;

// The kind decides what attributes() writes: a Section gets tabId, an Option isRadio, a Field
// isField. AddNode reads these back as flags of the tree item, so a row with the wrong kind would
// behave as another sort of node.
enum Kind { Section, Option, Field };

// One node of the tree, in document order. depth is 1 for a node directly under the root; a
// section's tabId is the page it stands for in the tab control that holds it.
struct Node {
    // Points to the member of ConstantsControls that holds the id, so the id text is read from an
    // object only when the XML is written. The same members key the tests in ValidationTree.cpp; a
    // row pointing to another member would be marked for the wrong field.
    const QString CC::*id;
    Kind kind;
    // Written only for a Section; the other rows carry 0 without effect. It counts from 0 again
    // inside each parent: Identification is 1 among the main pages, and Metadata_maintenance is
    // also 1, within the pages of Metadata.
    int tabId;
    // A child lies exactly one deeper than its parent. The writer derives the start and end tags
    // from this number, so a row moved without its depth, or a jump from 2 to 4, can change the
    // nesting of the rows after it.
    int depth;
    // The names serve as XML element names, so they can hold neither spaces nor apostrophes: an
    // underscore stands for a space and a hyphen for an apostrophe, and AddNode turns them back
    // for display. Limitacions_d-ús is shown as Limitacions d'ús.
    const char *english;
    const char *catalan;
    const char *spanish;
    const char *italian;
};

// clang-format off
const Node kNodes[] = {
    {&CC::CT_MET, Section, 0, 1, "Metadata", "Metadada", "Metadato", "Metadato"},
    {&CC::CT_MET_HIERARCHY, Field, 0, 2, "Hierarchy_level", "Nivell_jeràrquic", "Nivel_jerárquico", "Livello_gerarchico"},
    {&CC::CT_MET_LANGUAGE, Field, 0, 2, "Language", "Idioma", "Idioma", "Lingua"},
    {&CC::CT_MET_DATE, Field, 0, 2, "Date", "Data", "Fecha", "Data"},
    {&CC::CT_MET_METSTDNAME, Field, 0, 2, "Metadata_standard_name", "Nom_de_l-estàndard_de_metadades", "Nombre_del_estándar_de_metadatos", "Nombre_del_estándar_de_metadati"},
    {&CC::CT_MET_METSTDVERSION, Field, 0, 2, "Metadata_standard_version", "Versió_de_l-estàndard_de_metadades", "Versión_del_estándar_de_metadatos", "Versione_dello_standard_del_metadato"},
    {&CC::CT_MET_ENCODING, Field, 0, 2, "Character_set", "Codificació", "Conjunto_de_caracteres", "Codifica"},
    {&CC::CT_MET_CONTACT, Field, 0, 2, "Contact", "Contacte", "Contacto", "Contatto"},
    {&CC::CT_MET_ROLE, Field, 0, 2, "Contact_role", "Rol_del_contacte", "Rol_del_contacto", "Ruolo_del_Contatto"},
    {&CC::CT_MET_RESTRICTIONS, Section, 0, 2, "Metadata_constraints", "Restriccions_de_les_metadades", "Restricciones_de_los_metadatos", "Restrizioni_di_metadati"},
    {&CC::CT_MET_RESTRICTIONS_USELIMITATION, Field, 0, 3, "Use_limitation", "Limitacions_d-ús", "Limitaciones_de_uso", "Limitazioni_d-uso"},
    {&CC::CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS, Option, 0, 3, "Legal_constraints", "Restriccions_legals", "Restricciones_legales", "Restrizioni_legali"},
    {&CC::CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_ACCESS, Field, 0, 4, "Access_constraints", "Restriccions_d-accés", "Restricciones_de_acceso", "Restrizioni_d-accesso"},
    {&CC::CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_USE, Field, 0, 4, "Use_constraints", "Restriccions_d-ús", "Restricciones_de_uso", "Restrizioni_d-uso"},
    {&CC::CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_OTHER, Field, 0, 4, "Other_constraints", "Altres_restriccions", "Otras_restricciones", "Altre_restrizzioni"},
    {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS, Option, 0, 3, "Security_constraints", "Restriccions_de_seguretat", "Restricciones_de_seguridad", "Restrizioni_di_sicurezza"},
    {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION, Field, 0, 4, "Classification", "Classificació", "Clasificación", "Clasificazione"},
    {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_USERNOTE, Field, 0, 4, "User_notes", "Nota_de_l-usuari", "Nota_del_usuario", "Nota_del_utente"},
    {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION_SYSTEM, Field, 0, 4, "Classification_system", "Sistema_de_classificació", "Sistema_de_clasificación", "Sistema_de_classificazione"},
    {&CC::CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_HANDLING_DESC, Field, 0, 4, "Handling_description", "Descripció_de_la_manipulació", "Descripción_de_la_manipulación", "Descrizione_della_manipolazione"},
    {&CC::CT_MET_MAINTENANCE, Section, 1, 2, "Metadata_maintenance", "Manteniment_de_les_metadades", "Mantenimiento_de_los_metadatos", "Mantenimento_di_risorce"},
    {&CC::CT_MET_MAINTENANCE_FREQUENCY, Field, 0, 3, "Maintenance_and_update_frequency", "Freqüència_de_manteniment_i_actualització", "Frecuencia_de_mantenimiento_y_actualización", "Frequenza_di_mantenimento_e_aggiornamento"},
    {&CC::CT_MET_MAINTENANCE_NOTES, Field, 0, 3, "Maintenance_notes", "Notes_de_manteniment", "Notas_de_mantenimiento", "Nota_di_mantenimento"},
    {&CC::CT_MET_METADATA_EXTENSION_INFORMATION, Section, 2, 2, "Metadata_extension", "Informació_extesa", "Información_extendida", "Informazioni_estese"},
    {&CC::CT_MET_METADATA_EXTENSION_INFORMATION_EXTENT, Field, 0, 3, "Extension_online_resource", "Recurs_en_línia_de_l-extensió", "Recurso_en_línea_de_la_extensión", "Risorsa_online_della_estensione"},
    {&CC::CT_IDENT, Section, 1, 1, "Identification", "Identificació", "Identificación", "Identificazione"},
    {&CC::CT_IDENT_CITATION, Field, 0, 2, "Citation", "Citació", "Citación", "Citazione"},
    {&CC::CT_IDENT_ABSTRACT, Field, 0, 2, "Abstract", "Resum", "Resumen", "Riassunto"},
    {&CC::CT_IDENT_PURPOSE, Field, 0, 2, "Purpose", "Propòsit", "Propósito", "Proposta"},
    {&CC::CT_IDENT_STATUS, Field, 0, 2, "Status", "Estat", "Estado", "Estado"},
    {&CC::CT_IDENT_SUPPLEMENTAL_INFORMATION, Field, 0, 2, "Supplemental_information", "Informació_suplementària", "Información_suplementaria", "Informazione_supplementare"},
    {&CC::CT_IDENT_ENVIRONMENT_DESCRIPTION, Field, 0, 2, "Environment_description", "Descripció_de_l-entorn", "Descripción_del_entorno", "Descrizione_dell-intorno"},
    {&CC::CT_IDENT_CREDIT, Field, 0, 2, "Credit", "Crèdit", "Crédito", "Credito"},
    {&CC::CT_IDENT_LANGUAGES, Field, 0, 2, "Languages", "Idiomes", "Idiomas", "Lingua"},
    {&CC::CT_IDENT_POINTOFCONTACT, Field, 0, 2, "Point_of_contact", "Punt_de_contacte", "Punto_de_contacto", "Punto_de_contatto"},
    {&CC::CT_IDENT_ROLE, Field, 0, 2, "Role", "Rol_que_ocupa", "Rol_que_ocupa", "Ruolo"},
    {&CC::CT_IDENT_SPATIALREPRESENTATION, Field, 0, 2, "Spatial_representation", "Representació_espacial", "Representación_espacial", "Rappresentazione"},
    {&CC::CT_IDENT_CATEGORYCODE, Field, 0, 2, "Topic_category", "Categoria_del_tema", "Categoría_del_tema", "Categoria_del_tema"},
    {&CC::CT_IDENT_ENCODING, Field, 0, 2, "Character_set", "Codificació", "Codificación", "Insieme_di_caratteri"},
    {&CC::CT_IDENT_RESTRICTIONS, Section, 0, 2, "Resource_constraints", "Restriccions_del_conjunt_de_dades", "Restricciones_del_conjunto_de_datos", "Restrizioni_di_dati"},
    {&CC::CT_IDENT_RESTRICTIONS_USELIMITATION, Field, 0, 3, "Use_limitation", "Limitacions_d-ús", "Limitaciones_de_uso", "Limitazione_d-uso"},
    {&CC::CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS, Option, 0, 3, "Legal_constraints", "Restriccions_legals", "Restricciones_legales", "Restrizioni_legali"},
    {&CC::CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_ACCESS, Field, 0, 4, "Access_constraints", "Restriccions_d-accés", "Restricciones_de_acceso", "Restrizioni_d-accesso"},
    {&CC::CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_USE, Field, 0, 4, "Use_constraints", "Restriccions_d-ús", "Restricciones_de_uso", "Restrizioni_d-uso"},
    {&CC::CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_OTHER, Field, 0, 4, "Other_constraints", "Altres_restriccions", "Otras_restricciones", "Altre_restrizioni"},
    {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS, Option, 0, 3, "Security_constraints", "Restriccions_de_seguretat", "Restricciones_de_seguridad", "Restrizioni_di_sicurezza"},
    {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION, Field, 0, 4, "Classification", "Classificació", "Clasificación", "Clasificazione"},
    {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_USERNOTE, Field, 0, 4, "User_notes", "Nota_de_l-usuari", "Nota_del_usuario", "Nota_del_utente"},
    {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION_SYSTEM, Field, 0, 4, "Classification_system", "Sistema_de_classificació", "Sistema_de_clasificación", "Sistema_de_classificazione"},
    {&CC::CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_HANDLING_DESC, Field, 0, 4, "Handling_description", "Descripció_de_la_manipulació", "Descripción_de_la_manipulación", "Descrizione_della_manipolazione"},
    {&CC::CT_IDENT_MAINTENANCE, Section, 1, 2, "Resource_maintenance", "Manteniment_dels_recursos", "Mantenimiento_de_los_recursos", "Mantenimento_di_risorce"},
    {&CC::CT_IDENT_MAINTENANCE_FREQUENCY, Field, 0, 3, "Maintenance_and_update_frequency", "Freqüència_de_manteniment_i_actualització", "Frecuencia_de_mantenimiento_y_actualización", "Frequenza_di_mantenimento_e_aggiornamento"},
    {&CC::CT_IDENT_MAINTENANCE_NOTES, Field, 0, 3, "Maintenance_notes", "Notes_de_manteniment", "Notas_de_mantenimiento", "Nota_di_mantenimento"},
    {&CC::CT_IDENT_KEYWORDS, Section, 2, 2, "Descriptive_keywords", "Paraules_clau_descriptives", "Palabras_clave_descriptivas", "Parole_chiave"},
    {&CC::CT_IDENT_GRAPHIC, Section, 3, 2, "Browse_graphic", "Vista_del_gràfic", "Vista_del_gráfico", "Vista_del_grafico"},
    {&CC::CT_IDENT_GRAPHIC_FILE, Field, 0, 3, "File_name", "Nom_del_fitxer", "Nombre_del_fichero", "Nome_del_file"},
    {&CC::CT_IDENT_GRAPHIC_TYPE, Field, 0, 3, "File_type", "Tipus_de_fitxer", "Tipo_de_fichero", "Tipo_del_file"},
    {&CC::CT_IDENT_GRAPHIC_DESCRIPTION, Field, 0, 3, "File_description", "Descripció_del_fitxer", "Descripción_del_fichero", "Descrizione_del_file"},
    {&CC::CT_IDENT_EXTENSION, Section, 4, 2, "Extension", "Extensió", "Extensión", "Estensione"},
    {&CC::CT_IDENT_EXTENSION_BBOX, Field, 0, 3, "Bounding_box", "Coordenades_dels_límits", "Coordenadas_de_los_límites", "Coordinati_dei_limiti"},
    {&CC::CT_IDENT_EXTENSION_SCALE_DEN, Field, 0, 3, "Scale_denominator", "Denominador_de_l-escala", "Denominador_de_la_escala", "Denominatore_di_scale"},
    {&CC::CT_IDENT_EXTENSION_SCALE_DESCRIPTION, Field, 0, 3, "Extent_description", "Descripció_de_l-extensió", "Descripción_de_la_extensión", "Descrizione_dell-estensione"},
    {&CC::CT_IDENT_EXTENSION_TEMPORAL_EXTENT, Field, 0, 3, "Temporal_extension", "Extensió_temporal", "Extensión_temporal", "Estensione_temporale"},
    {&CC::CT_IDENT_EXTENSION_VERTICAL_EXTENT, Field, 0, 3, "Vertical_extension", "Extensió_vertical", "Extensión_vertical", "Estensione_verticale"},
    {&CC::CT_IDENT_AGGREGATEINFORMATION, Section, 5, 2, "Aggregate_information", "Informació_agregada", "Información_agregada", "Informazione_aggregata"},
    {&CC::CT_IDENT_AGG_DATASET_NAME, Field, 0, 3, "Dataset_name", "Nom_del_conjunt_de_dades", "Nombre_del_conjunto_de_datos", "Nome_dell-insieme_dei_dati"},
    {&CC::CT_IDENT_AGG_DATASET_IDENTIFIER, Field, 0, 3, "Dataset_identifier", "Identificador_del_conjunt_de_dades", "Identificador_del_conjunto_de_datos", "Identificatore_dell-insieme_dei_dati"},
    {&CC::CT_IDENT_AGG_ASSOCIATION_TYPE, Field, 0, 3, "Association_type", "Tipus_d-associació", "Tipo_de_asociación", "Tipo_di_associazione"},
    {&CC::CT_IDENT_AGG_INITIATIVE_TYPE, Field, 0, 3, "Initiative_type", "Tipus_d-iniciativa", "Tipo_de_iniciativa", "Tipo_di_iniziativa"},
    {&CC::CT_QUALITY, Section, 2, 1, "Quality", "Qualitat", "Calidad", "Qualità"},
    {&CC::CT_QUALITY_DECLARATION, Field, 0, 2, "Description", "Descripció", "Descripción", "Descrizione"},
    {&CC::CT_QUALITY_FONT_DESCRIPTION, Field, 0, 2, "Description_of_the_information_source", "Descripció_de_la_font_de_la_informació", "Descripción_de_la_fuente_de_la_información", "Descrizione_della_fonte_informativa"},
    {&CC::CT_QUALITY_FONT_CITATION, Field, 0, 2, "Source_citation", "Citació_de_la_font", "Citación_de_la_fuente", "Citazione_della_fonte"},
    {&CC::CT_QUALITY_PROCESS_STEPS, Field, 0, 2, "Process_steps", "Passos_del_procés", "Pasos_del_proceso", "Passi_del_processo"},
    {&CC::CT_QUALITY_REPORT, Field, 0, 2, "Reports", "Informes", "Informes", "Report"},
    {&CC::CT_SPATIAL_REPRESENTATION, Section, 3, 1, "Spatial_representation", "Representació_espacial", "Representación_espacial", "Rappresentazione"},
    {&CC::CT_SPATIAL_REPRESENTATION_VECTORIAL, Option, 0, 2, "Vector_spatial_representation", "Representació_espacial_vectorial", "Representación_espacial_vectorial", "Rappresentazione_vettoriale"},
    {&CC::CT_SPATIAL_REPRESENTATION_VECTORIAL_TOPOLOGYLEVEL, Field, 0, 3, "Topology_level", "Nivell_topològic", "Nivel_topológico", "Livello_topologico"},
    {&CC::CT_SPATIAL_REPRESENTATION_VECTORIAL_GEOMETRIC_OBJECTS, Field, 0, 3, "Geometric_object_types", "Tipus_d-objectes_geomètrics", "Tipo_de_objetos_geométricos", "Tipo_di_oggetti_geometrici"},
    {&CC::CT_SPATIAL_REPRESENTATION_VECTORIAL_GEOMETRIC_OBJECTS_COUNT, Field, 0, 3, "Geometric_object_count", "Quantitat_d-objectes_geomètrics", "Cantidad_de_objetos_geométricos", "Numero_de_oggetti_geometrici"},
    {&CC::CT_SPATIAL_REPRESENTATION_GRID, Option, 0, 2, "Grid_spatial_representation", "Representació_espacial_en_malla", "Representación_espacial_de_malla", "Rappresentazione_con_grid"},
    {&CC::CT_SPATIAL_REPRESENTATION_GRID_NUMBER_OF_DIMENSIONS, Field, 0, 3, "Number_of_dimensions", "Nombre_de_dimensions", "Número_de_dimensiones", "Numero_di_dimensioni"},
    {&CC::CT_SPATIAL_REPRESENTATION_GRID_CELL_GEOMETRY, Field, 0, 3, "Cell_geometry", "Geometria_de_la_cel·la", "Geometría_de_la_celda", "Geometria_della_cella"},
    {&CC::CT_SPATIAL_REPRESENTATION_GRID_TRANSFORM_PARAMETERS_AVAILABILITY, Field, 0, 3, "Transformation_parameter_availability", "Disponibilitat_dels_paràmetres_de_transformació", "Disponibilidad_de_los_parámetros_de_transformación", "Disponibilità_dei_parametri_di_trasformazione"},
    {&CC::CT_SPATIAL_REPRESENTATION_GRID_AXIS_PROPERTIES, Field, 0, 3, "Axis_dimension_properties", "Informació_de_la_dimensió", "Información_de_la_dimensión", "Informazione_di_dimensione"},
    {&CC::CT_REFERENCE_SYSTEM, Section, 4, 1, "Reference_system", "Sistemes_de_referència", "Sistemas_de_referencia", "Sistema_di_riferimento"},
    {&CC::CT_CONTENT, Section, 5, 1, "Content", "Contingut", "Contenido", "Contenuto"},
    {&CC::CT_CONTENT_FEATURE_CATALOG, Option, 0, 2, "Feature_catalogue_description", "Descripció_del_catàleg_d-objectes", "Descripción_del_catálogo_de_objetos", "Descrizione_del_catalogo_oggetti"},
    {&CC::CT_CONTENT_COVERAGE, Option, 0, 2, "Coverage_description", "Descripció_de_la_cobertura", "Descripción_de_la_cobertura", "Descrizione_della_copertura"},
    {&CC::CT_CONTENT_COVERAGE_CONTENT_TYPE, Field, 0, 3, "Content_type", "Tipus_de_contingut", "Tipo_de_contenido", "Tipo_de_contenuto"},
    {&CC::CT_CONTENT_ATTRIBUTE_DESCRIPTION, Field, 0, 3, "Attribute_description", "Descripció_de_l-atribut", "Descripción_del_atributo", "Descrizione_dell-atributo"},
    {&CC::CT_CONTENT_IMAGE_DESCRIPTION, Field, 0, 3, "Image_description", "Descripció_de_la_imatge", "Descripción_de_la_imagen", "Descrizine_dell-immagine"},
    {&CC::CT_DISTRIBUTION, Section, 6, 1, "Distribution", "Distribució", "Distribución", "Distribuzione"},
    {&CC::CT_DISTRIBUTION_DISTRIBUTOR, Field, 0, 2, "Distributor", "Distribuïdor", "Distribuidor", "Distributore"},
    {&CC::CT_DISTRIBUTION_POSITION, Field, 0, 2, "Role", "Rol_del_contacte", "Rol_del_contacto", "Ruolo"},
    {&CC::CT_DISTRIBUTION_NAME, Field, 0, 2, "Name", "Nom", "Nombre", "Nome"},
    {&CC::CT_DISTRIBUTION_VERSION, Field, 0, 2, "Version", "Versió", "Versión", "Versione"},
    {&CC::CT_DISTRIBUTION_SPECIFIACTION, Field, 0, 2, "Specification", "Especificació", "Especificación", "Specifiche"},
    {&CC::CT_DISTRIBUTION_FILEDECOMPRESIONTECHNIQUE, Field, 0, 2, "File_decompression_technique", "Tècnica_de_descompressió_de_l-arxiu", "Técnica_de_descompresión_del_archivo", "Tecnica_di_descompressione_dell-archivio"},
    {&CC::CT_DISTRIBUTION_UNITS_OF_DISTRIBUTION, Field, 0, 2, "Units_of_distribution", "Unitats_de_distribució", "Unidades_de_distribución", "Unità_di_distribuzione"},
    {&CC::CT_DISTRIBUTION_TRANSFER_SIZE, Field, 0, 2, "Transfer_size", "Volum_de_transferència", "Volumen_de_transferencia", "Volume_de_trasferimento"},
    {&CC::CT_DISTRIBUTION_OFFLINE, Field, 0, 2, "Offline_access", "Accés_fora_de_línia", "Acceso_fuera_de_línea", "Accesso_fuori_linia"},
    {&CC::CT_DISTRIBUTION_ONLINE, Field, 0, 2, "Online_access", "Accés_en_línia", "Acceso_en_línea", "Accesso_in_linia"},
    {&CC::CT_DISTRIBUTION_QUOTES, Field, 0, 2, "Fees", "Tarifes", "Precios", "Prezzo"},
    {&CC::CT_DISTRIBUTION_AVAILABILITY_DATE, Field, 0, 2, "Planned_available_date", "Data_de_disponibilitat", "Fecha_de_disponibilidad", "Data_di_disponibilità"},
    {&CC::CT_DISTRIBUTION_TURNAROUND, Field, 0, 2, "Turnaround", "Temps_de_lliurament", "Tiempo_de_entrega", "Tempo_di_consegna"},
    {&CC::CT_DISTRIBUTION_ORDERING_INSTRUCTIONS, Field, 0, 2, "Ordering_instructions", "Instruccions_per_a_la_comanda", "Instrucciones_para_el_pedido", "Instruzioni_per_la_richiesta"},
    {&CC::CT_FULLS, Section, 7, 1, "Sheets_in_the_series", "Fulls_a_la_sèrie", "Hojas_en_la_serie", "Fogli_nella_serie"},
};
// clang-format on

const char *nameIn(const Node &node, TreeLanguage language)
{
    // The switch has no default, so a compiler that checks enum switches can point out a language
    // added later without a case. English leaves the switch and is answered below it.
    switch (language) {
    case TreeLanguage::Catalan:
        return node.catalan;
    case TreeLanguage::Spanish:
        return node.spanish;
    case TreeLanguage::Italian:
        return node.italian;
    case TreeLanguage::English:
        break;
    }
    return node.english;
}

QString rootName(TreeLanguage language)
{
    // The root is named here and not in the table, since it has no id. The same name must serve
    // for its start tag and its end tag.
    switch (language) {
    case TreeLanguage::Spanish:
        return QStringLiteral("Metadatos");
    case TreeLanguage::Italian:
        return QStringLiteral("Metadati");
    case TreeLanguage::Catalan:
        return QStringLiteral("Metadades");
    case TreeLanguage::English:
        break;
    }
    return QStringLiteral("Metadata");
}

QString attributes(const Node &node, const ConstantsControls &cc)
{
    // In cc.*node.id the access node.id binds first, so the pointer stored in the row picks the
    // text out of cc. The text goes between the quotes unescaped, so an id must stay free of
    // quotes, ampersands and less-than signs.
    const QString id = QStringLiteral(" id=\"%1\"").arg(cc.*node.id);
    switch (node.kind) {
    case Section:
        // The arg() call belongs to the literal alone, as it binds tighter than the plus, so a
        // percent sign in the id is not taken for a place marker. For Metadata_maintenance the
        // tabId written is 1.
        return id + QStringLiteral(" img=\"img_tab\" tabId=\"%1\"").arg(node.tabId);
    case Option:
        return id + QStringLiteral(" img=\"img_rb\" isRadio=\"true\"");
    case Field:
        break;
    }
    // Reached by fields. img_ok is the picture a field has until actualitzaArbre first runs; from
    // then on its content and its errors choose the picture.
    return id + QStringLiteral(" img=\"img_ok\" isField=\"true\"");
}

// The text without its XML declaration, the rest of the first line kept so that line numbers
// still count from the original text.
QString withoutDeclaration(const QString &text)
{
    // The declaration names ISO-8859-1 or UTF-16, while the bytes handed to the parser are UTF-8;
    // left in, it would contradict them. A text that starts in any other way, even with a space,
    // is passed on whole.
    if (!text.startsWith(QLatin1String("<?xml")))
        return text;
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    // The 2 skips the closing mark itself. In the English tree text the mark is found at 41, so
    // the rest starts at 43 with the root's start tag. Without a closing mark the text stays as it
    // is and the parser has to judge it.
    return end < 0 ? text : text.mid(end + 2);
}

TreeParseError describeFailure(const QByteArray &bytes, const QString &originalText)
{
    // libxml2 keeps its last error until it is replaced or reset, so an older one is cleared
    // first; otherwise it could be reported as the reason for this text.
    xmlResetLastError();
    // This parse serves only to obtain the error with its line. NOERROR and NOWARNING keep the
    // messages off the error output while the last error is still recorded, and NONET forbids
    // network access. The encoding argument states that the bytes are UTF-8.
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A document comes back only if this parse succeeds; it is owned here and not needed, so it is
    // freed at once.
    if (doc)
        xmlFreeDoc(doc);
    TreeParseError failure;
    const xmlError *error = xmlGetLastError();
    // The message belongs to libxml2 and usually ends in a line break, so it is copied into a
    // QString and trimmed. With no error recorded the reason is a general sentence and the line
    // stays 0.
    failure.reason = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                             : QStringLiteral("The text is not well-formed XML");
    failure.line = error ? error->line : 0;
    const QStringList lines = originalText.split(QLatin1Char('\n'));
    if (failure.line > 0 && failure.line <= lines.size())
        failure.sourceText = lines[failure.line - 1];
    return failure;
}

} // namespace

QString navigationTreeText(TreeLanguage language)
{
    static const ConstantsControls cc;
    // This name goes into the declaration and changes nothing else: the result is a QString, and
    // parseNavigationTree removes the declaration before it encodes the text.
    const QString encoding
        = language == TreeLanguage::English ? QStringLiteral("ISO-8859-1") : QStringLiteral("UTF-16");
    const QString root = rootName(language);
    // The two-argument arg() fills both markers in one pass, so the inserted values are not
    // searched for markers again. The root is written without an id, so its tree item gets an
    // empty key and nodeByKey does not find it.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><%2 img=\"img_mon\">").arg(encoding, root);
    // Names of the elements started and not yet ended, outermost first. The root is left out, so
    // once the loop below has closed what it must, a node of depth 3 finds its 2 ancestors here.
    QStringList open;
    const int count = int(std::size(kNodes));
    for (int i = 0; i < count; ++i) {
        const Node &node = kNodes[i];
        // Ends each element that cannot hold this node. Metadata_maintenance, of depth 2, comes
        // while Metadata, Metadata_constraints and Security_constraints are open: the sizes 3 and
        // 2 are not below 2, so the last two are closed, innermost first, and Metadata stays open
        // as the parent.
        while (open.size() >= node.depth)
            text += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
        // The table's names are read as UTF-8, so the accented ones must be held in that encoding.
        const QString name = QString::fromUtf8(nameIn(node, language));
        // Rows stand in document order, so a deeper next row is a child of this one.
        // Descriptive_keywords has depth 2 and so has the row after it, which makes it an empty
        // element although it is a Section. The index check keeps the last row from reading past
        // the table.
        const bool hasChildren = i + 1 < count && kNodes[i + 1].depth > node.depth;
        text += QLatin1Char('<') + name + attributes(node, cc)
            + (hasChildren ? QStringLiteral(">") : QStringLiteral("/>"));
        // Only an element with children waits for an end tag; a leaf has closed itself and must
        // stay out of the list, or it would get a second one.
        if (hasChildren)
            open.append(name);
    }
    // Ends what the last row leaves open. With the present table that is nothing, as its last row
    // has depth 1 and no children, but a table ending on a deeper row needs this.
    while (!open.isEmpty())
        text += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
    return text + QStringLiteral("</") + root + QLatin1Char('>');
}

std::optional<TreeParseError> parseNavigationTree(const QString &text, platform::XmlDocument &document)
{
    // Kept in a variable because the failure path parses the same bytes again, so that the
    // reported reason belongs to the same content.
    const QByteArray bytes = withoutDeclaration(text).toUtf8();
    try {
        document = platform::XmlDocument::parse(bytes);
        return std::nullopt;
    } catch (const platform::RuntimeError &) {
        // The tree the caller had before is dropped too, so a failed parse cannot leave an old one
        // in use. Only RuntimeError is answered this way; another exception passes on to the
        // caller.
        document = platform::XmlDocument();
        return describeFailure(bytes, text);
    }
}

platform::XmlDocument &arbreXML()
{
    // Created at the first call and kept to the end of the program. Callers get a reference to the
    // same object, so what is parsed into it is seen by later readers.
    static platform::XmlDocument document;
    return document;
}

} // namespace kelmo
