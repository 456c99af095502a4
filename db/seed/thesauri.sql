-- The thesauri of the keyword catalogue of the default database. A thesaurus is a CI_CITATION
-- row whose TITLE, ISBN and ISSN hold its Catalan, Spanish and English title; its entries are
-- KEYWORDLIST rows with the keyword in Catalan, Spanish and English and the keyword type
-- (MD_KeywordTypeCode: 2 place, 5 theme); ORIGEN 'KEYFEA' marks the rows as thesauri. The
-- thesaurus with ID 3, "Altres", receives the keywords that users add; it ships empty.

INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (1, 'Tesaurus temàtic del medi ambient', 'Tesauro temático del medio ambiente', 'Environmental theme thesaurus', 'KEYFEA');
INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (2, 'Categories temàtiques ISO 19115', 'Categorías temáticas ISO 19115', 'ISO 19115 topic categories', 'KEYFEA');
INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (3, 'Altres', 'Otros', 'Others', 'KEYFEA');
INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (4, 'Divisions administratives de Catalunya', 'Divisiones administrativas de Cataluña', 'Administrative divisions of Catalonia', 'KEYFEA');

-- Environmental themes (type 5).
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (1, 1, 5, 'aigua', 'agua', 'water');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (2, 1, 5, 'aire', 'aire', 'air');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (3, 1, 5, 'sòl', 'suelo', 'soil');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (4, 1, 5, 'bosc', 'bosque', 'forest');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (5, 1, 5, 'agricultura', 'agricultura', 'agriculture');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (6, 1, 5, 'clima', 'clima', 'climate');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (7, 1, 5, 'transport', 'transporte', 'transport');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (8, 1, 5, 'àrea urbana', 'área urbana', 'urban area');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (9, 1, 5, 'població', 'población', 'population');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (10, 1, 5, 'geologia', 'geología', 'geology');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (11, 1, 5, 'vegetació', 'vegetación', 'vegetation');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (12, 1, 5, 'ús del sòl', 'uso del suelo', 'land use');

-- The ISO 19115 topic categories (type 5); the English keyword is the code-list value.
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (13, 2, 5, 'Agricultura', 'Agricultura', 'farming');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (14, 2, 5, 'Biota', 'Biota', 'biota');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (15, 2, 5, 'Límits', 'Límites', 'boundaries');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (16, 2, 5, 'Climatologia, meteorologia i atmosfera', 'Climatología, meteorología y atmósfera', 'climatologyMeteorologyAtmosphere');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (17, 2, 5, 'Economia', 'Economía', 'economy');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (18, 2, 5, 'Elevació', 'Elevación', 'elevation');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (19, 2, 5, 'Medi ambient', 'Medio ambiente', 'environment');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (20, 2, 5, 'Informació geocientífica', 'Información geocientífica', 'geoscientificInformation');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (21, 2, 5, 'Salut', 'Salud', 'health');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (22, 2, 5, 'Imatges, mapes base i coberta terrestre', 'Imágenes, mapas base y cobertura terrestre', 'imageryBaseMapsEarthCover');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (23, 2, 5, 'Intel·ligència i afers militars', 'Inteligencia y asuntos militares', 'intelligenceMilitary');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (24, 2, 5, 'Aigües continentals', 'Aguas continentales', 'inlandWaters');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (25, 2, 5, 'Localització', 'Localización', 'location');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (26, 2, 5, 'Oceans', 'Océanos', 'oceans');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (27, 2, 5, 'Planejament i cadastre', 'Planeamiento y catastro', 'planningCadastre');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (28, 2, 5, 'Societat', 'Sociedad', 'society');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (29, 2, 5, 'Estructures', 'Estructuras', 'structure');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (30, 2, 5, 'Transport', 'Transporte', 'transportation');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (31, 2, 5, 'Serveis públics i comunicacions', 'Servicios públicos y comunicaciones', 'utilitiesCommunication');

-- Catalonia and its provinces (type 2).
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (32, 4, 2, 'Catalunya', 'Cataluña', 'Catalonia');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (33, 4, 2, 'Barcelona', 'Barcelona', 'Barcelona');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (34, 4, 2, 'Girona', 'Girona', 'Girona');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (35, 4, 2, 'Lleida', 'Lleida', 'Lleida');
INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (36, 4, 2, 'Tarragona', 'Tarragona', 'Tarragona');
