/*
 * Gives the tabs, sections and fields of the metadata editor one short text key each, an i
 * followed by four digits. The members belong to an instance and are not static, so code reads
 * them through a ConstantsControls object; being const, they let that object be copied but not
 * assigned. The digits form a hierarchy: thousands for the tab, hundreds for a section where there
 * is one, the rest for the field, so that i4203 is field 3 of section i4200 in tab i4000. No value
 * occurs twice, and a new one must keep that, since two fields with one value would share a key.
 */
#pragma once

#include <QString>

namespace kelmo {

// The identifiers of the editor's fields: the keys of the navigation-tree nodes, of the control
// registry and of the validation errors, which so meet on one identifier. The first digit names
// the editor tab (1 metadata entity ... 8 series sheets); values ending in 000 name a tab itself.
struct ConstantsControls {
    // QStringLiteral lays the characters out at compile time, so making an instance copies no
    // text.
    const QString CT_MET = QStringLiteral("i1000");
    // A hundreds digit of 0, as in i1001 to i1008, marks fields that stand directly on the tab,
    // outside its sections.
    const QString CT_MET_HIERARCHY = QStringLiteral("i1001");
    const QString CT_MET_LANGUAGE = QStringLiteral("i1002");
    const QString CT_MET_DATE = QStringLiteral("i1003");
    const QString CT_MET_METSTDNAME = QStringLiteral("i1004");
    const QString CT_MET_METSTDVERSION = QStringLiteral("i1005");
    const QString CT_MET_ENCODING = QStringLiteral("i1006");
    const QString CT_MET_CONTACT = QStringLiteral("i1007");
    const QString CT_MET_ROLE = QStringLiteral("i1008");
    // This section holds two groups that do not start at a full hundred: i1151 to i1153 belong to
    // i1150, and i1176 to i1179 belong to i1175. Clearing the last two digits of i1176 therefore
    // gives i1100, the outer section, and not its nearest group.
    const QString CT_MET_RESTRICTIONS = QStringLiteral("i1100");
    const QString CT_MET_RESTRICTIONS_USELIMITATION = QStringLiteral("i1101");
    const QString CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS = QStringLiteral("i1150");
    const QString CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_ACCESS = QStringLiteral("i1151");
    const QString CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_USE = QStringLiteral("i1152");
    const QString CT_MET_RESTRICTIONS_LEGAL_CONSTRAINTS_OTHER = QStringLiteral("i1153");
    const QString CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS = QStringLiteral("i1175");
    const QString CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION = QStringLiteral("i1176");
    const QString CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_USERNOTE = QStringLiteral("i1177");
    const QString CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION_SYSTEM = QStringLiteral("i1178");
    const QString CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_HANDLING_DESC = QStringLiteral("i1179");
    const QString CT_MET_MAINTENANCE = QStringLiteral("i1200");
    const QString CT_MET_MAINTENANCE_FREQUENCY = QStringLiteral("i1201");
    const QString CT_MET_MAINTENANCE_NOTES = QStringLiteral("i1202");
    const QString CT_MET_METADATA_EXTENSION_INFORMATION = QStringLiteral("i1300");
    const QString CT_MET_METADATA_EXTENSION_INFORMATION_EXTENT = QStringLiteral("i1301");
    const QString CT_IDENT = QStringLiteral("i2000");
    const QString CT_IDENT_CITATION = QStringLiteral("i2001");
    const QString CT_IDENT_ABSTRACT = QStringLiteral("i2002");
    const QString CT_IDENT_PURPOSE = QStringLiteral("i2003");
    const QString CT_IDENT_STATUS = QStringLiteral("i2004");
    // The order of the lines is not the order of the numbers: i2011 to i2013 stand before i2005.
    // The next number free directly on this tab is i2014, although the last such line below reads
    // i2010.
    const QString CT_IDENT_SUPPLEMENTAL_INFORMATION = QStringLiteral("i2011");
    const QString CT_IDENT_ENVIRONMENT_DESCRIPTION = QStringLiteral("i2012");
    const QString CT_IDENT_CREDIT = QStringLiteral("i2013");
    // Fields of like name on the first two tabs need not share their last digits: the language is
    // i1002 there and i2005 here, the encoding i1006 and i2010.
    const QString CT_IDENT_LANGUAGES = QStringLiteral("i2005");
    const QString CT_IDENT_POINTOFCONTACT = QStringLiteral("i2006");
    const QString CT_IDENT_ROLE = QStringLiteral("i2007");
    const QString CT_IDENT_SPATIALREPRESENTATION = QStringLiteral("i2008");
    const QString CT_IDENT_CATEGORYCODE = QStringLiteral("i2009");
    const QString CT_IDENT_ENCODING = QStringLiteral("i2010");
    // The restrictions and maintenance sections repeat those of the first tab with 1000 added, so
    // i1153 pairs with i2153 and i1202 with i2202. The pairing ends there: i1300 and i2300 are
    // unrelated sections.
    const QString CT_IDENT_RESTRICTIONS = QStringLiteral("i2100");
    const QString CT_IDENT_RESTRICTIONS_USELIMITATION = QStringLiteral("i2101");
    const QString CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS = QStringLiteral("i2150");
    const QString CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_ACCESS = QStringLiteral("i2151");
    const QString CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_USE = QStringLiteral("i2152");
    const QString CT_IDENT_RESTRICTIONS_LEGAL_CONSTRAINTS_OTHER = QStringLiteral("i2153");
    const QString CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS = QStringLiteral("i2175");
    const QString CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION = QStringLiteral("i2176");
    const QString CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_USERNOTE = QStringLiteral("i2177");
    const QString CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION_SYSTEM = QStringLiteral("i2178");
    const QString CT_IDENT_RESTRICTIONS_SECURITY_CONSTRAINTS_HANDLING_DESC = QStringLiteral("i2179");
    const QString CT_IDENT_MAINTENANCE = QStringLiteral("i2200");
    const QString CT_IDENT_MAINTENANCE_FREQUENCY = QStringLiteral("i2201");
    const QString CT_IDENT_MAINTENANCE_NOTES = QStringLiteral("i2202");
    // Keywords have a section key but no field keys under it, unlike i2400 with its i2401 to
    // i2403.
    const QString CT_IDENT_KEYWORDS = QStringLiteral("i2300");
    const QString CT_IDENT_GRAPHIC = QStringLiteral("i2400");
    const QString CT_IDENT_GRAPHIC_FILE = QStringLiteral("i2401");
    const QString CT_IDENT_GRAPHIC_TYPE = QStringLiteral("i2402");
    const QString CT_IDENT_GRAPHIC_DESCRIPTION = QStringLiteral("i2403");
    const QString CT_IDENT_EXTENSION = QStringLiteral("i2500");
    const QString CT_IDENT_EXTENSION_BBOX = QStringLiteral("i2501");
    const QString CT_IDENT_EXTENSION_SCALE_DEN = QStringLiteral("i2502");
    const QString CT_IDENT_EXTENSION_SCALE_DESCRIPTION = QStringLiteral("i2503");
    const QString CT_IDENT_EXTENSION_TEMPORAL_EXTENT = QStringLiteral("i2504");
    const QString CT_IDENT_EXTENSION_VERTICAL_EXTENT = QStringLiteral("i2505");
    const QString CT_IDENT_AGGREGATEINFORMATION = QStringLiteral("i2600");
    const QString CT_IDENT_AGG_DATASET_NAME = QStringLiteral("i2601");
    const QString CT_IDENT_AGG_DATASET_IDENTIFIER = QStringLiteral("i2602");
    const QString CT_IDENT_AGG_ASSOCIATION_TYPE = QStringLiteral("i2603");
    const QString CT_IDENT_AGG_INITIATIVE_TYPE = QStringLiteral("i2604");
    const QString CT_QUALITY = QStringLiteral("i3000");
    const QString CT_QUALITY_DECLARATION = QStringLiteral("i3001");
    const QString CT_QUALITY_FONT_DESCRIPTION = QStringLiteral("i3002");
    // Here i3004 comes before i3003, so the next number free directly on this tab is i3005.
    const QString CT_QUALITY_FONT_CITATION = QStringLiteral("i3004");
    const QString CT_QUALITY_PROCESS_STEPS = QStringLiteral("i3003");
    const QString CT_QUALITY_REPORT = QStringLiteral("i3100");
    const QString CT_SPATIAL_REPRESENTATION = QStringLiteral("i4000");
    const QString CT_SPATIAL_REPRESENTATION_VECTORIAL = QStringLiteral("i4100");
    const QString CT_SPATIAL_REPRESENTATION_VECTORIAL_TOPOLOGYLEVEL = QStringLiteral("i4101");
    const QString CT_SPATIAL_REPRESENTATION_VECTORIAL_GEOMETRIC_OBJECTS = QStringLiteral("i4102");
    // The longer name suggests a child of i4102, but the number makes it a sibling: both are
    // fields of section i4100.
    const QString CT_SPATIAL_REPRESENTATION_VECTORIAL_GEOMETRIC_OBJECTS_COUNT = QStringLiteral("i4103");
    const QString CT_SPATIAL_REPRESENTATION_GRID = QStringLiteral("i4200");
    const QString CT_SPATIAL_REPRESENTATION_GRID_NUMBER_OF_DIMENSIONS = QStringLiteral("i4201");
    const QString CT_SPATIAL_REPRESENTATION_GRID_CELL_GEOMETRY = QStringLiteral("i4202");
    const QString CT_SPATIAL_REPRESENTATION_GRID_TRANSFORM_PARAMETERS_AVAILABILITY = QStringLiteral("i4203");
    const QString CT_SPATIAL_REPRESENTATION_GRID_AXIS_PROPERTIES = QStringLiteral("i4204");
    // This tab has a key for itself alone, with no section or field keys.
    const QString CT_REFERENCE_SYSTEM = QStringLiteral("i5000");
    const QString CT_CONTENT = QStringLiteral("i6000");
    const QString CT_CONTENT_FEATURE_CATALOG = QStringLiteral("i6100");
    const QString CT_CONTENT_COVERAGE = QStringLiteral("i6200");
    const QString CT_CONTENT_COVERAGE_CONTENT_TYPE = QStringLiteral("i6201");
    // This name and the next leave out the word COVERAGE, yet their numbers, i6202 and i6203,
    // place them in section i6200 beside the content type.
    const QString CT_CONTENT_ATTRIBUTE_DESCRIPTION = QStringLiteral("i6202");
    const QString CT_CONTENT_IMAGE_DESCRIPTION = QStringLiteral("i6203");
    const QString CT_DISTRIBUTION = QStringLiteral("i7000");
    const QString CT_DISTRIBUTION_DISTRIBUTOR = QStringLiteral("i7001");
    const QString CT_DISTRIBUTION_POSITION = QStringLiteral("i7002");
    const QString CT_DISTRIBUTION_VERSION = QStringLiteral("i7003");
    const QString CT_DISTRIBUTION_NAME = QStringLiteral("i7004");
    // The distribution tab has no sections: its fields run from i7001 to i7014 in one series, with
    // i7013 and i7014 placed ahead of i7005. A further field would take i7015.
    const QString CT_DISTRIBUTION_SPECIFIACTION = QStringLiteral("i7013");
    const QString CT_DISTRIBUTION_FILEDECOMPRESIONTECHNIQUE = QStringLiteral("i7014");
    const QString CT_DISTRIBUTION_UNITS_OF_DISTRIBUTION = QStringLiteral("i7005");
    const QString CT_DISTRIBUTION_TRANSFER_SIZE = QStringLiteral("i7006");
    const QString CT_DISTRIBUTION_OFFLINE = QStringLiteral("i7007");
    const QString CT_DISTRIBUTION_ONLINE = QStringLiteral("i7008");
    const QString CT_DISTRIBUTION_QUOTES = QStringLiteral("i7009");
    const QString CT_DISTRIBUTION_AVAILABILITY_DATE = QStringLiteral("i7010");
    const QString CT_DISTRIBUTION_TURNAROUND = QStringLiteral("i7011");
    const QString CT_DISTRIBUTION_ORDERING_INSTRUCTIONS = QStringLiteral("i7012");
    // The highest tab digit in use is 8; like i5000, this tab has no keys below its own.
    const QString CT_FULLS = QStringLiteral("i8000");
};

} // namespace kelmo
