-- Citations with their dates, series and presentation forms, and the keyword thesauri. Every
-- entity table takes its ID as MAX(ID)+1 at insert; dates are stored as 'yyyy-mm-dd' text.

-- Citations. A thesaurus is a row of this table too: TITLE then holds its Catalan title, ISBN its
-- Spanish title and ISSN its English title, and ORIGEN is neither empty nor NULL (the thesaurus
-- upkeep writes 'KEYFEA'); the citations of metasets leave ORIGEN empty.
CREATE TABLE CI_CITATION (
    ID INTEGER PRIMARY KEY,
    TITLE TEXT,
    IDENTIFIER TEXT,
    ISBN TEXT,
    EDITION TEXT,
    OTHERCITATIONDETAILS TEXT,
    ISSN TEXT,
    EDITIONDATE TEXT,
    COLLECTIVETITLE TEXT,
    ALTERNATETITLE TEXT,
    SERIES_ID INTEGER,
    ORIGEN TEXT
);
CREATE INDEX CI_CITATION_TITLE ON CI_CITATION (TITLE);
CREATE INDEX CI_CITATION_SERIES_ID ON CI_CITATION (SERIES_ID);
-- Titles equal without regard to case have as many characters: the importers look a thesaurus up
-- among the thesauri alone, by the length of its title, and compare the titles of the few rows left;
-- the citations of metasets, however many, are not read. The terms are the very ones the importers'
-- statements state, or the index would not serve them.
CREATE INDEX CI_CITATION_THESAURUS_TITLE_LENGTH ON CI_CITATION (LENGTH(COALESCE(TITLE, '')))
    WHERE COALESCE(ORIGEN, '') <> '';

CREATE TABLE CI_SERIES (
    ID INTEGER PRIMARY KEY,
    NAME TEXT,
    ISSUEIDENTIFICATION TEXT
);

-- The presentation forms of a citation (values of CI_PresentationFormCode).
CREATE TABLE CI_CITATIONMD_PRESENTATIONFORMCODE (
    CITATION_ID INTEGER NOT NULL,
    PRESENTATIONCD_ID INTEGER NOT NULL
);
CREATE INDEX CI_CITATIONMD_PRESENTATIONFORMCODE_OWNER ON CI_CITATIONMD_PRESENTATIONFORMCODE (CITATION_ID);

-- The dates of a citation; DATETYPCD_ID -1 marks a date whose type was not set.
CREATE TABLE CI_DATE (
    ID INTEGER PRIMARY KEY,
    DATETYPCD_ID INTEGER,
    DATA TEXT,
    CITATION_ID INTEGER NOT NULL
);
CREATE INDEX CI_DATE_CITATION ON CI_DATE (CITATION_ID);

-- The thesaurus entries, shared by all metasets: a keyword in Catalan, Spanish and English of one
-- thesaurus (a CI_CITATION row) and one keyword type (MD_KeywordTypeCode, 1 to 5).
CREATE TABLE KEYWORDLIST (
    ID INTEGER PRIMARY KEY,
    CITATION_ID INTEGER,
    KEYTYPCD_ID INTEGER,
    KEYWORD TEXT,
    KEYWORD_SP TEXT,
    KEYWORD_EN TEXT
);
CREATE INDEX KEYWORDLIST_THESAURUS ON KEYWORDLIST (CITATION_ID, KEYTYPCD_ID);
-- The importers look a keyword up within its thesaurus by the length of its text first.
CREATE INDEX KEYWORDLIST_KEYWORD_LENGTH ON KEYWORDLIST (CITATION_ID, LENGTH(COALESCE(KEYWORD, '')));

-- The thesaurus entries chosen for a data identification.
CREATE TABLE KEYWORDS (
    ID INTEGER PRIMARY KEY,
    DATAIDENT_ID INTEGER NOT NULL,
    KEYWORDLIS_ID INTEGER NOT NULL
);
CREATE INDEX KEYWORDS_DATAIDENT ON KEYWORDS (DATAIDENT_ID);
CREATE INDEX KEYWORDS_ENTRY ON KEYWORDS (KEYWORDLIS_ID);
