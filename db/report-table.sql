-- The report definitions table, the same in a list and in the program
-- database: a list keeps its copy of each report definition with its
-- stored choices (DATA); the program database keeps the built-in ones.
CREATE TABLE TBL_REPORT (
    REPORT_ID                    INTEGER NOT NULL,
    REPORT_NAME                  VARCHAR(30),
    ALPHA_REPORT_ID              VARCHAR(2),
    NORTH_SOUTH_LABELS           VARCHAR(1),
    USER_SELECT_ALLOWED          VARCHAR(1),
    WINDOWS_PRINTER_NAME         VARCHAR(200),
    USE_DOT_MATRIX_PRINTER       VARCHAR(1),
    DOT_MATRIX_PRINTER_NAME      VARCHAR(200),
    DOT_MATRIX_PRINTER_PORT      VARCHAR(200),
    DISK_FILE_SPEC               VARCHAR(200),
    DATA                         BLOB SUB_TYPE BINARY,
    REPORT_CATEGORIES            VARCHAR(255),
    USE_WITH_ALL                 VARCHAR(1),
    REPORT_TYPE                  SMALLINT,
    NAME                         VARCHAR(30),
    OLD_ID                       INTEGER,
    CONSTRAINT PK_TBL_REPORT PRIMARY KEY (REPORT_ID)
);
