-- The rows a new list starts with: its schema number and the time of its
-- last change.

INSERT INTO TBL_SCHEMA (SCHEMA_ID) VALUES (1);
INSERT INTO TBL_LAST_MODIFIED (MTIME) VALUES (CURRENT_TIMESTAMP);

COMMIT;
