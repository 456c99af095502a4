-- What the metaset list's searches need beyond the owner indexes of each area: the keyword search
-- goes from the matching thesaurus entries to the identifications that chose them without reading
-- the keyword rows themselves.
CREATE INDEX KEYWORDS_ENTRY_IDENTIFICATION ON KEYWORDS (KEYWORDLIS_ID, DATAIDENT_ID);
