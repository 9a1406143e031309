-- Tables of a list database (dialect 3, character set WIN1252). Keys named
-- after their table take their values from GEN_<TABLE>_ID; yes/no columns
-- hold 'T' or 'F'; money is NUMERIC(18,4), taxes NUMERIC(18,5).

-- The money type report selections cast user-defined fields to
CREATE DOMAIN CURRENCY AS NUMERIC(18,4);

-- One row per subscriber record (a subscriber, requester, sample or gift recipient) with its primary, alternate (ALT_) and billing (BILL_) addresses, carrier assignments, status, rate, dates, automatic payment and web account
CREATE TABLE TBL_ADDRESS (
    ADDRESS_ID                   INTEGER NOT NULL,
    CASS_ID                      INTEGER,
    DELETE_FLAG                  VARCHAR(1),
    NAME_FIRST                   VARCHAR(20),
    NAME_LAST                    VARCHAR(20),
    NAME_PREFIX                  VARCHAR(20),
    NAME_SUFFIX                  VARCHAR(20),
    NAME_COMPANY                 VARCHAR(30),
    NAME2                        VARCHAR(30),
    CASS_DATE                    TIMESTAMP,
    CASS_STATUS                  INTEGER,
    ADDR1                        VARCHAR(30),
    ADDR2                        VARCHAR(30),
    CITY                         VARCHAR(20),
    STATE                        VARCHAR(2),
    ZIP                          VARCHAR(10),
    DP_CODE                      VARCHAR(2),
    COUNTRY                      VARCHAR(15),
    CARRT                        VARCHAR(4),
    CARRT_SEQ                    INTEGER,
    COUNTY_CODE                  SMALLINT,
    PHONE                        VARCHAR(10),
    EMAIL                        VARCHAR(80),
    NP_CARRIER_ID                SMALLINT,
    SHOPPER_CARRIER_ID           SMALLINT,
    LOT_NO                       VARCHAR(4),
    LOT_CODE                     VARCHAR(1),
    PA_ADDR_CHANGE_DATE          DATE,
    RENEWAL_DATE                 DATE,
    START_DATE                   DATE,
    STOP_DATE                    DATE,
    ADDRESS_CODE_1               VARCHAR(1),
    ADDRESS_CODE_2               VARCHAR(1),
    ADDRESS_CODE_3               VARCHAR(1),
    ADDRESS_CODE_4               VARCHAR(1),
    ADDRESS_CODE_5               VARCHAR(1),
    ADDRESS_CODE_6               VARCHAR(1),
    ADDRESS_CODE_7               VARCHAR(1),
    ADDRESS_CODE_8               VARCHAR(1),
    ADDRESS_CODE_9               VARCHAR(1),
    ADDRESS_CODE_10              VARCHAR(1),
    ADDRESS_CODE_11              VARCHAR(1),
    ADDRESS_CODE_12              VARCHAR(1),
    ADDRESS_CODE_13              VARCHAR(1),
    ADDRESS_CODE_14              VARCHAR(1),
    ADDRESS_CODE_15              VARCHAR(1),
    ADDRESS_CODE_16              VARCHAR(1),
    ADDRESS_CODE_17              VARCHAR(1),
    ADDRESS_CODE_18              VARCHAR(1),
    ADDRESS_CODE_19              VARCHAR(1),
    ADDRESS_CODE_20              VARCHAR(1),
    ADDRESS_CODE_21              VARCHAR(1),
    ADDRESS_CODE_22              VARCHAR(1),
    ADDRESS_CODE_23              VARCHAR(1),
    ADDRESS_CODE_24              VARCHAR(1),
    ADDRESS_CODE_25              VARCHAR(1),
    ADDRESS_CODE_26              VARCHAR(1),
    ADDRESS_CODE_27              VARCHAR(1),
    ADDRESS_CODE_28              VARCHAR(1),
    ADDRESS_CODE_29              VARCHAR(1),
    ADDRESS_CODE_30              VARCHAR(1),
    LCI_NP_CARRIER_ID            SMALLINT,
    LCI_NP_ADDR1                 VARCHAR(30),
    LCI_NP_ADDR2                 VARCHAR(30),
    LCI_SHOPPER_CARRIER_ID       SMALLINT,
    LCI_SHOPPER_ADDR1            VARCHAR(30),
    LCI_SHOPPER_ADDR2            VARCHAR(30),
    EXTEND                       VARCHAR(1),
    EXTEND_TYPE_ID               SMALLINT,
    INITIAL_START_DATE           DATE,
    NOTICE_COUNT                 SMALLINT,
    TAX_DISTRICT                 VARCHAR(5),
    TAX_AMOUNT                   NUMERIC(18,5),
    USER_DEFINED_1               VARCHAR(12),
    USER_DEFINED_2               VARCHAR(12),
    USER_DEFINED_3               VARCHAR(12),
    USER_DEFINED_4               VARCHAR(12),
    USER_DEFINED_5               VARCHAR(12),
    USER_DEFINED_6               VARCHAR(12),
    USER_DEFINED_7               VARCHAR(12),
    USER_DEFINED_8               VARCHAR(12),
    ALT_RECORD                   VARCHAR(1),
    ALT_NAME2                    VARCHAR(30),
    ALT_CASS_ID                  INTEGER,
    ALT_CASS_DATE                TIMESTAMP,
    ALT_CASS_STATUS              INTEGER,
    ALT_ADDR1                    VARCHAR(30),
    ALT_ADDR2                    VARCHAR(30),
    ALT_CITY                     VARCHAR(20),
    ALT_STATE                    VARCHAR(2),
    ALT_ZIP                      VARCHAR(10),
    ALT_COUNTRY                  VARCHAR(15),
    ALT_CARRT                    VARCHAR(4),
    ALT_CARRT_SEQ                INTEGER,
    ALT_COUNTY_CODE              SMALLINT,
    ALT_PHONE                    VARCHAR(10),
    ALT_NP_CARRIER_ID            SMALLINT,
    ALT_SHOPPER_CARRIER_ID       SMALLINT,
    ALT_DP_CODE                  VARCHAR(2),
    ALT_LOT_NO                   VARCHAR(4),
    ALT_LOT_CODE                 VARCHAR(1),
    ALT_TAX_DISTRICT             VARCHAR(5),
    ALT_TAX_AMOUNT               DOUBLE PRECISION,
    BILL_RECORD                  VARCHAR(1),
    BILL_NAME2                   VARCHAR(30),
    BILL_CASS_ID                 INTEGER,
    BILL_CASS_DATE               TIMESTAMP,
    BILL_CASS_STATUS             INTEGER,
    BILL_ADDR1                   VARCHAR(30),
    BILL_ADDR2                   VARCHAR(30),
    BILL_CITY                    VARCHAR(20),
    BILL_STATE                   VARCHAR(2),
    BILL_ZIP                     VARCHAR(10),
    BILL_COUNTRY                 VARCHAR(15),
    BILL_CARRT                   VARCHAR(4),
    BILL_CARRT_SEQ               INTEGER,
    BILL_INCOUNTY_FLAG           VARCHAR(1),
    BILL_COUNTY_CODE             SMALLINT,
    BILL_DP_CODE                 VARCHAR(2),
    BILL_LOT_NO                  VARCHAR(4),
    BILL_LOT_CODE                VARCHAR(1),
    BILL_PHONE                   VARCHAR(10),
    GIFT_FROM                    INTEGER,
    REPORT_SORT                  VARCHAR(200),
    NOTE                         BLOB SUB_TYPE TEXT,
    NAME_TYPE_ID                 SMALLINT DEFAULT 1,
    INCOUNTY_FLAG                VARCHAR(1) DEFAULT 'F',
    NP_STATUS_ID                 SMALLINT DEFAULT 1,
    NP_PAY_TYPE_ID               SMALLINT DEFAULT 1,
    NP_DELIVERED_BY_ID           SMALLINT DEFAULT 1,
    NP_CARRIER_SEQ               SMALLINT DEFAULT 0,
    SHOPPER_STATUS_ID            SMALLINT DEFAULT 1,
    SHOPPER_DELIVERED_BY_ID      SMALLINT DEFAULT 1,
    SHOPPER_CARRIER_SEQ          SMALLINT DEFAULT 0,
    FIRM_COUNT                   SMALLINT DEFAULT 0,
    STOP_FLAG                    VARCHAR(1) DEFAULT 'F',
    PA_FLAG_ID                   SMALLINT DEFAULT 1,
    ALT_NP_CARRIER_SEQ           SMALLINT DEFAULT 0,
    ALT_SHOPPER_CARRIER_SEQ      SMALLINT DEFAULT 0,
    ALT_SHOPPER_STATUS_ID        SMALLINT DEFAULT 1,
    ALT_INCOUNTY_FLAG            VARCHAR(1) DEFAULT 'F',
    ABC_ZONE_CODE                SMALLINT DEFAULT 1,
    ALT_ABC_ZONE_CODE            SMALLINT DEFAULT 1,
    NOTICE_TYPE_ID               SMALLINT DEFAULT 2,
    RATE_ID                      SMALLINT DEFAULT 1,
    ALT_RATE_ID                  SMALLINT DEFAULT 1,
    ALT_NP_DELIVERED_BY_ID       SMALLINT DEFAULT 1,
    ALT_NP_PAY_TYPE_ID           SMALLINT DEFAULT 1,
    ALT_SHOPPER_DELIVERED_BY_ID  SMALLINT DEFAULT 1,
    LCI_NP_STATUS_ID             SMALLINT DEFAULT 1,
    LCI_NP_PAY_TYPE_ID           SMALLINT DEFAULT 1,
    LCI_NP_DELIVERED_BY_ID       SMALLINT DEFAULT 1,
    LCI_SHOPPER_STATUS_ID        SMALLINT DEFAULT 1,
    LCI_SHOPPER_DELIVERED_BY_ID  SMALLINT DEFAULT 1,
    LCI_NP_STOP_FLAG             VARCHAR(1) DEFAULT 'F',
    LCI_SHOPPER_STOP_FLAG        VARCHAR(1) DEFAULT 'F',
    LCI_NP_PA_FLAG_ID            SMALLINT DEFAULT 1,
    LCI_SHOPPER_PA_FLAG_ID       SMALLINT DEFAULT 1,
    AUTOPAY                      VARCHAR(1) DEFAULT 'F',
    AUTOPAY_FREQUENCY_ID         SMALLINT,
    AUTOPAY_PAYMENT_DATE         DATE,
    AUTOPAY_PAYMENT_CODE_ID      SMALLINT,
    ADDRESS_TYPE_ID              SMALLINT,
    ALT_ADDRESS_TYPE_ID          SMALLINT,
    BILL_ADDRESS_TYPE_ID         SMALLINT,
    REMAINING_ISSUES             SMALLINT DEFAULT 0,
    DO_NOT_CALL                  VARCHAR(1) DEFAULT 'F',
    LCI_RATE_ID                  SMALLINT,
    LCI_RENEWAL_DATE             DATE,
    SMART_SAMPLE                 VARCHAR(1) DEFAULT 'F',
    E_DELIVERY_TYPE_ID           SMALLINT DEFAULT 5,
    WEB_ID                       INTEGER,
    WEB_USERNAME                 VARCHAR(64),
    WEB_PASSWORD                 VARCHAR(128),
    WEB_RENEWAL_DATE             DATE,
    ACH_ROUTING                  VARCHAR(9),
    ACH_ACCOUNT                  VARCHAR(17),
    PCI_TOKEN                    VARCHAR(25),
    AUTOPAYMENT_TYPE_ID          SMALLINT,
    NOTICE_DELIVERY_TYPE_ID      SMALLINT,
    WEB_EXTRA_ID                 VARCHAR(32),
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    SEI_FLAG                     VARCHAR(1),
    SEI_DATE                     DATE,
    SEI_VALUE                    NUMERIC(18,4),
    LCI_NP_CITY_STATE_ZIP        VARCHAR(40),
    LCI_SHOPPER_CITY_STATE_ZIP   VARCHAR(40),
    PREVIOUS_SMART_SAMPLE        VARCHAR(1),
    CONSTRAINT PK_TBL_ADDRESS PRIMARY KEY (ADDRESS_ID)
);

CREATE GENERATOR GEN_TBL_ADDRESS_ID;

-- Names of the thirty one-character address codes (ADDRESS_CODE_1 to ADDRESS_CODE_30 of TBL_ADDRESS)
CREATE TABLE TBL_ADDRESS_CODE (
    ADDRESS_CODE_ID              SMALLINT NOT NULL,
    ADDRESS_CODE                 VARCHAR(20),
    CONSTRAINT PK_TBL_ADDRESS_CODE PRIMARY KEY (ADDRESS_CODE_ID)
);

-- The address-matching result of one subscriber: the USPS address database fields of its primary address
CREATE TABLE TBL_ADDRESS_DB (
    ADDRESS_ID                   INTEGER NOT NULL,
    ZIP_CODE                     VARCHAR(5),
    CRIS                         VARCHAR(4),
    PPNUM                        VARCHAR(10),
    PRE_DIR                      VARCHAR(2),
    STR_NAME                     VARCHAR(28),
    SUFFIX                       VARCHAR(4),
    POST_DIR                     VARCHAR(2),
    PUNIT                        VARCHAR(4),
    PSNUM                        VARCHAR(8),
    DPRURB                       VARCHAR(28),
    STATUS                       INTEGER,
    STATUS_DATE                  TIMESTAMP,
    DP                           VARCHAR(2),
    DPC                          VARCHAR(1),
    ADDON                        VARCHAR(4),
    DCTYA                        VARCHAR(28),
    DSTAA                        VARCHAR(2),
    COUNTY                       VARCHAR(3),
    ELOT_NUM                     INTEGER,
    ELOT_CODE                    VARCHAR(1),
    ZIPC_3553                    VARCHAR(1),
    ADDON_3553                   VARCHAR(1),
    DP_3553                      VARCHAR(1),
    CRIS_3553                    VARCHAR(1),
    ELOT_3553                    VARCHAR(1),
    EWS_FLAG                     VARCHAR(1),
    REC_TYPE                     VARCHAR(1),
    HIGH_RISE_DEFAULT_FLAG       VARCHAR(1),
    HIGH_RISE_EXACT_FLAG         VARCHAR(1),
    RURAL_ROUTE_DEFAULT_FLAG     VARCHAR(1),
    RURAL_ROUTE_EXACT_FLAG       VARCHAR(1),
    DP_DROP_INDICATOR            VARCHAR(1),
    DP_DROP_COUNT                VARCHAR(6),
    THROWBACK_FLAG               VARCHAR(1),
    SEASONAL_FLAG                VARCHAR(1),
    VACANT_FLAG                  VARCHAR(1),
    DELIVERY_TYPE_CODE           VARCHAR(1),
    WS                           INTEGER,
    WS_DATE                      TIMESTAMP,
    LAST_LINE_KEY                VARCHAR(6),
    DP_USAGE_CODE                VARCHAR(1),
    CONSTRAINT PK_TBL_ADDRESS_DB PRIMARY KEY (ADDRESS_ID)
);

-- Extra e-mail addresses of a subscriber
CREATE TABLE TBL_EMAIL (
    EMAIL_ID                     INTEGER NOT NULL,
    ADDRESS_ID                   INTEGER,
    EMAIL                        VARCHAR(80),
    CONSTRAINT PK_TBL_EMAIL PRIMARY KEY (EMAIL_ID)
);

CREATE GENERATOR GEN_TBL_EMAIL_ID;

-- Definitions of the user-defined fields (USER_DEFINED_1 to USER_DEFINED_8 of TBL_ADDRESS)
CREATE TABLE TBL_UDF (
    UDF_ID                       INTEGER NOT NULL,
    NAME                         VARCHAR(20),
    UDF_TYPE_ID                  INTEGER,
    CONSTRAINT PK_TBL_UDF PRIMARY KEY (UDF_ID)
);

-- Memos of a subscriber: dated, typed, with up to three text lines
CREATE TABLE TBL_MEMO (
    MEMO_ID                      INTEGER NOT NULL,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    ADDRESS_ID                   INTEGER,
    RECORD_PART                  SMALLINT,
    DELIVERY_ROUTE               SMALLINT,
    MEMO_TYPE                    SMALLINT,
    MEMO_DATE                    DATE,
    LINE1                        VARCHAR(40),
    LINE2                        VARCHAR(40),
    LINE3                        VARCHAR(40),
    START_STOP_REASON            SMALLINT,
    USE_ALT_ADDRESS              VARCHAR(1),
    REPORT_SORT                  VARCHAR(200),
    STATUS                       VARCHAR(1),
    DELIVERY_TYPE_ID             SMALLINT,
    CITY_STATE_ZIP               VARCHAR(40),
    CONSTRAINT PK_TBL_MEMO PRIMARY KEY (MEMO_ID)
);

CREATE GENERATOR GEN_TBL_MEMO_ID;

-- Each subscriber's carrier and status values as they stood at a close of issue
CREATE TABLE TBL_LCI_ADDRESS (
    LCI_ADDRESS_ID               INTEGER NOT NULL,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    CLOSE_ISSUE_DATE             DATE,
    LCI_NP_CARRIER_ID            SMALLINT,
    LCI_NP_ADDR1                 VARCHAR(30),
    LCI_NP_ADDR2                 VARCHAR(30),
    LCI_SHOPPER_CARRIER_ID       SMALLINT,
    LCI_SHOPPER_ADDR1            VARCHAR(30),
    LCI_SHOPPER_ADDR2            VARCHAR(30),
    ADDRESS_ID                   INTEGER,
    LCI_NP_PAY_TYPE              SMALLINT,
    LCI_NP_STOP_FLAG             VARCHAR(1),
    LCI_NP_PA_FLAG               SMALLINT,
    LCI_NP_STATUS_ID             SMALLINT,
    LCI_NP_DELIVERED_BY_ID       SMALLINT,
    LCI_SHOPPER_STOP_FLAG        VARCHAR(1),
    LCI_SHOPPER_PA_FLAG          SMALLINT,
    LCI_SHOPPER_STATUS_ID        SMALLINT,
    LCI_SHOPPER_DELIVERED_BY_ID  SMALLINT,
    LCI_RATE_ID                  SMALLINT,
    LCI_RENEWAL_DATE             DATE,
    LCI_NP_CITY_STATE_ZIP        VARCHAR(40),
    LCI_SHOPPER_CITY_STATE_ZIP   VARCHAR(40),
    -- Schema 3: the subscriber's own columns a close overwrites, kept for its undo
    -- (LCI_SUB_ where the plain name is a last-close value of the subscriber);
    -- LCI_SUBSCRIBER_KEPT is 'T' on a row that keeps them.
    LCI_SUBSCRIBER_KEPT          VARCHAR(1),
    LCI_START_DATE               DATE,
    LCI_STOP_DATE                DATE,
    LCI_EXTEND                   VARCHAR(1),
    LCI_STOP_FLAG                VARCHAR(1),
    LCI_AUTOPAY_PAYMENT_DATE     DATE,
    LCI_SUB_RENEWAL_DATE         DATE,
    LCI_INITIAL_START_DATE       DATE,
    LCI_SUB_NP_STATUS_ID         SMALLINT,
    LCI_NOTICE_TYPE_ID           SMALLINT,
    LCI_E_DELIVERY_TYPE_ID       SMALLINT,
    LCI_SMART_SAMPLE             VARCHAR(1),
    LCI_PA_FLAG_ID               SMALLINT,
    LCI_PA_ADDR_CHANGE_DATE      DATE,
    LCI_NAME2                    VARCHAR(30),
    LCI_ALT_NAME2                VARCHAR(30),
    LCI_ADDR1                    VARCHAR(30),
    LCI_ALT_ADDR1                VARCHAR(30),
    LCI_ADDR2                    VARCHAR(30),
    LCI_ALT_ADDR2                VARCHAR(30),
    LCI_CITY                     VARCHAR(20),
    LCI_ALT_CITY                 VARCHAR(20),
    LCI_STATE                    VARCHAR(2),
    LCI_ALT_STATE                VARCHAR(2),
    LCI_ZIP                      VARCHAR(10),
    LCI_ALT_ZIP                  VARCHAR(10),
    LCI_COUNTRY                  VARCHAR(15),
    LCI_ALT_COUNTRY              VARCHAR(15),
    LCI_CARRT                    VARCHAR(4),
    LCI_ALT_CARRT                VARCHAR(4),
    LCI_CARRT_SEQ                INTEGER,
    LCI_ALT_CARRT_SEQ            INTEGER,
    LCI_INCOUNTY_FLAG            VARCHAR(1),
    LCI_ALT_INCOUNTY_FLAG        VARCHAR(1),
    LCI_COUNTY_CODE              SMALLINT,
    LCI_ALT_COUNTY_CODE          SMALLINT,
    LCI_DP_CODE                  VARCHAR(2),
    LCI_ALT_DP_CODE              VARCHAR(2),
    LCI_LOT_NO                   VARCHAR(4),
    LCI_ALT_LOT_NO               VARCHAR(4),
    LCI_LOT_CODE                 VARCHAR(1),
    LCI_ALT_LOT_CODE             VARCHAR(1),
    LCI_CASS_ID                  INTEGER,
    LCI_ALT_CASS_ID              INTEGER,
    LCI_CASS_STATUS              INTEGER,
    LCI_ALT_CASS_STATUS          INTEGER,
    LCI_CASS_DATE                TIMESTAMP,
    LCI_ALT_CASS_DATE            TIMESTAMP,
    LCI_PHONE                    VARCHAR(10),
    LCI_ALT_PHONE                VARCHAR(10),
    LCI_SUB_NP_PAY_TYPE_ID       SMALLINT,
    LCI_ALT_NP_PAY_TYPE_ID       SMALLINT,
    LCI_SUB_NP_DELIVERED_BY_ID   SMALLINT,
    LCI_ALT_NP_DELIVERED_BY_ID   SMALLINT,
    LCI_SUB_NP_CARRIER_ID        SMALLINT,
    LCI_ALT_NP_CARRIER_ID        SMALLINT,
    LCI_NP_CARRIER_SEQ           SMALLINT,
    LCI_ALT_NP_CARRIER_SEQ       SMALLINT,
    LCI_ABC_ZONE_CODE            SMALLINT,
    LCI_ALT_ABC_ZONE_CODE        SMALLINT,
    LCI_SUB_RATE_ID              SMALLINT,
    LCI_ALT_RATE_ID              SMALLINT,
    LCI_SUB_SHOPPER_DELIVERED_BY SMALLINT,
    LCI_ALT_SHOPPER_DELIVERED_BY SMALLINT,
    LCI_SUB_SHOPPER_CARRIER_ID   SMALLINT,
    LCI_ALT_SHOPPER_CARRIER_ID   SMALLINT,
    LCI_SHOPPER_CARRIER_SEQ      SMALLINT,
    LCI_ALT_SHOPPER_CARRIER_SEQ  SMALLINT,
    LCI_TAX_DISTRICT             VARCHAR(5),
    LCI_ALT_TAX_DISTRICT         VARCHAR(5),
    LCI_TAX_AMOUNT               NUMERIC(18,5),
    LCI_ALT_TAX_AMOUNT           DOUBLE PRECISION,
    LCI_ADDRESS_TYPE_ID          SMALLINT,
    LCI_ALT_ADDRESS_TYPE_ID      SMALLINT,
    -- Schema 4: what the close wrote into each column the row keeps (LCW_ for
    -- LCI_), on rows of subscribers the close changed: LCI_WRITTEN_KEPT is 'T'
    -- there, 'F' where the close changed nothing, empty on older rows.
    LCI_WRITTEN_KEPT             VARCHAR(1),
    LCW_NP_STATUS_ID             SMALLINT,
    LCW_NP_DELIVERED_BY_ID       SMALLINT,
    LCW_NP_CARRIER_ID            SMALLINT,
    LCW_NP_ADDR1                 VARCHAR(30),
    LCW_NP_ADDR2                 VARCHAR(30),
    LCW_SHOPPER_STATUS_ID        SMALLINT,
    LCW_SHOPPER_DELIVERED_BY_ID  SMALLINT,
    LCW_SHOPPER_CARRIER_ID       SMALLINT,
    LCW_SHOPPER_ADDR1            VARCHAR(30),
    LCW_SHOPPER_ADDR2            VARCHAR(30),
    LCW_NP_CITY_STATE_ZIP        VARCHAR(40),
    LCW_SHOPPER_CITY_STATE_ZIP   VARCHAR(40),
    LCW_RATE_ID                  SMALLINT,
    LCW_RENEWAL_DATE             DATE,
    LCW_NP_STOP_FLAG             VARCHAR(1),
    LCW_SHOPPER_STOP_FLAG        VARCHAR(1),
    LCW_NP_PAY_TYPE              SMALLINT,
    LCW_NP_PA_FLAG               SMALLINT,
    LCW_SHOPPER_PA_FLAG          SMALLINT,
    LCW_START_DATE               DATE,
    LCW_STOP_DATE                DATE,
    LCW_EXTEND                   VARCHAR(1),
    LCW_STOP_FLAG                VARCHAR(1),
    LCW_AUTOPAY_PAYMENT_DATE     DATE,
    LCW_SUB_RENEWAL_DATE         DATE,
    LCW_INITIAL_START_DATE       DATE,
    LCW_SUB_NP_STATUS_ID         SMALLINT,
    LCW_NOTICE_TYPE_ID           SMALLINT,
    LCW_E_DELIVERY_TYPE_ID       SMALLINT,
    LCW_SMART_SAMPLE             VARCHAR(1),
    LCW_PA_FLAG_ID               SMALLINT,
    LCW_PA_ADDR_CHANGE_DATE      DATE,
    LCW_NAME2                    VARCHAR(30),
    LCW_ALT_NAME2                VARCHAR(30),
    LCW_ADDR1                    VARCHAR(30),
    LCW_ALT_ADDR1                VARCHAR(30),
    LCW_ADDR2                    VARCHAR(30),
    LCW_ALT_ADDR2                VARCHAR(30),
    LCW_CITY                     VARCHAR(20),
    LCW_ALT_CITY                 VARCHAR(20),
    LCW_STATE                    VARCHAR(2),
    LCW_ALT_STATE                VARCHAR(2),
    LCW_ZIP                      VARCHAR(10),
    LCW_ALT_ZIP                  VARCHAR(10),
    LCW_COUNTRY                  VARCHAR(15),
    LCW_ALT_COUNTRY              VARCHAR(15),
    LCW_CARRT                    VARCHAR(4),
    LCW_ALT_CARRT                VARCHAR(4),
    LCW_CARRT_SEQ                INTEGER,
    LCW_ALT_CARRT_SEQ            INTEGER,
    LCW_INCOUNTY_FLAG            VARCHAR(1),
    LCW_ALT_INCOUNTY_FLAG        VARCHAR(1),
    LCW_COUNTY_CODE              SMALLINT,
    LCW_ALT_COUNTY_CODE          SMALLINT,
    LCW_DP_CODE                  VARCHAR(2),
    LCW_ALT_DP_CODE              VARCHAR(2),
    LCW_LOT_NO                   VARCHAR(4),
    LCW_ALT_LOT_NO               VARCHAR(4),
    LCW_LOT_CODE                 VARCHAR(1),
    LCW_ALT_LOT_CODE             VARCHAR(1),
    LCW_CASS_ID                  INTEGER,
    LCW_ALT_CASS_ID              INTEGER,
    LCW_CASS_STATUS              INTEGER,
    LCW_ALT_CASS_STATUS          INTEGER,
    LCW_CASS_DATE                TIMESTAMP,
    LCW_ALT_CASS_DATE            TIMESTAMP,
    LCW_PHONE                    VARCHAR(10),
    LCW_ALT_PHONE                VARCHAR(10),
    LCW_SUB_NP_PAY_TYPE_ID       SMALLINT,
    LCW_ALT_NP_PAY_TYPE_ID       SMALLINT,
    LCW_SUB_NP_DELIVERED_BY_ID   SMALLINT,
    LCW_ALT_NP_DELIVERED_BY_ID   SMALLINT,
    LCW_SUB_NP_CARRIER_ID        SMALLINT,
    LCW_ALT_NP_CARRIER_ID        SMALLINT,
    LCW_NP_CARRIER_SEQ           SMALLINT,
    LCW_ALT_NP_CARRIER_SEQ       SMALLINT,
    LCW_ABC_ZONE_CODE            SMALLINT,
    LCW_ALT_ABC_ZONE_CODE        SMALLINT,
    LCW_SUB_RATE_ID              SMALLINT,
    LCW_ALT_RATE_ID              SMALLINT,
    LCW_SUB_SHOPPER_DELIVERED_BY SMALLINT,
    LCW_ALT_SHOPPER_DELIVERED_BY SMALLINT,
    LCW_SUB_SHOPPER_CARRIER_ID   SMALLINT,
    LCW_ALT_SHOPPER_CARRIER_ID   SMALLINT,
    LCW_SHOPPER_CARRIER_SEQ      SMALLINT,
    LCW_ALT_SHOPPER_CARRIER_SEQ  SMALLINT,
    LCW_TAX_DISTRICT             VARCHAR(5),
    LCW_ALT_TAX_DISTRICT         VARCHAR(5),
    LCW_TAX_AMOUNT               NUMERIC(18,5),
    LCW_ALT_TAX_AMOUNT           DOUBLE PRECISION,
    LCW_ADDRESS_TYPE_ID          SMALLINT,
    LCW_ALT_ADDRESS_TYPE_ID      SMALLINT,
    -- Schema 5: the shopper status and previous smart sample the close sets
    -- (found and written); the payment keys the close filed its records
    -- under (above LCI_PAYMENTS_AFTER, through LCI_PAYMENTS_THROUGH); 'T'
    -- where the close recalculated the expiration for a changed rate, 'F' on
    -- the other rows it takes (empty on rows taken before).
    LCI_SUB_SHOPPER_STATUS_ID    SMALLINT,
    LCI_PREVIOUS_SMART_SAMPLE    VARCHAR(1),
    LCW_SUB_SHOPPER_STATUS_ID    SMALLINT,
    LCW_PREVIOUS_SMART_SAMPLE    VARCHAR(1),
    LCI_PAYMENTS_AFTER           INTEGER,
    LCI_PAYMENTS_THROUGH         INTEGER,
    LCI_RECALCULATED             VARCHAR(1),
    CONSTRAINT PK_TBL_LCI_ADDRESS PRIMARY KEY (LCI_ADDRESS_ID)
);

CREATE GENERATOR GEN_TBL_LCI_ADDRESS_ID;

-- New subscriptions taken by the web service, waiting to be imported; a row is imported once, and RETRIEVE_TIMESTAMP marks it taken
CREATE TABLE NEW_SUBSCRIBERS (
    RETRIEVE_TIMESTAMP           TIMESTAMP,
    NEW_SUBSCRIBER_ID            INTEGER,
    CUSTOMER_ID                  INTEGER,
    LIST_ID                      INTEGER,
    WEB_ID                       INTEGER,
    NAME_TYPE_ID                 SMALLINT,
    NAME_FIRST                   VARCHAR(20),
    NAME_LAST                    VARCHAR(20),
    NAME_PREFIX                  VARCHAR(20),
    NAME_SUFFIX                  VARCHAR(20),
    NAME_COMPANY                 VARCHAR(30),
    NAME2                        VARCHAR(30),
    ADDR1                        VARCHAR(30),
    ADDR2                        VARCHAR(30),
    CITY                         VARCHAR(20),
    STATE                        VARCHAR(2),
    ZIP                          VARCHAR(10),
    PHONE                        VARCHAR(10),
    EMAIL                        VARCHAR(80),
    TAX_DISTRICT                 VARCHAR(5),
    TAX_AMOUNT                   DOUBLE PRECISION,
    RATE                         SMALLINT,
    START_DATE                   DATE,
    GIFT_FROM_ID                 INTEGER,
    GIFT_FROM_WEB_ID             INTEGER,
    ADD_TIMESTAMP                TIMESTAMP,
    WEB_USERNAME                 VARCHAR(64),
    WEB_PASSWORD                 VARCHAR(128),
    WEB_RENEWAL_DATE             DATE
);

-- Start reasons offered for new subscriptions
CREATE TABLE TBL_START_REASON (
    START_REASON_ID              SMALLINT NOT NULL,
    START_REASON                 VARCHAR(15),
    CONSTRAINT PK_TBL_START_REASON PRIMARY KEY (START_REASON_ID)
);

CREATE GENERATOR GEN_TBL_START_REASON_ID;

-- Stop reasons offered when a subscription stops
CREATE TABLE TBL_STOP_REASON (
    STOP_REASON_ID               SMALLINT NOT NULL,
    STOP_REASON                  VARCHAR(15),
    CONSTRAINT PK_TBL_STOP_REASON PRIMARY KEY (STOP_REASON_ID)
);

CREATE GENERATOR GEN_TBL_STOP_REASON_ID;

-- The list's schema number: the last row is the schema in force
CREATE TABLE TBL_SCHEMA (
    SCHEMA_ID                    INTEGER
);

-- One row per program version that opened the list
CREATE TABLE TBL_VERSION_LOG (
    VERSION_LOG_ID               INTEGER NOT NULL,
    VERSION_TEXT                 VARCHAR(30),
    CONSTRAINT PK_TBL_VERSION_LOG PRIMARY KEY (VERSION_LOG_ID)
);

CREATE GENERATOR GEN_TBL_VERSION_LOG_ID;

-- Version record of lists of an early schema; read only for the list name
CREATE TABLE TBL_VERSION_INFO (
    LIST_NAME                    VARCHAR(60)
);

-- One row per logged change of a list record: who, which table, record and field, the old and new value
CREATE TABLE TBL_CHANGE_LOG (
    CHANGE_LOG_ID                INTEGER NOT NULL,
    USER_NAME                    VARCHAR(64),
    BATCH_NAME                   VARCHAR(64),
    TABLE_NAME                   VARCHAR(31),
    OPERATION                    VARCHAR(1),
    RECORD_ID                    INTEGER,
    FIELD_NAME                   VARCHAR(31),
    OLD_VALUE                    BLOB SUB_TYPE TEXT,
    NEW_VALUE                    BLOB SUB_TYPE TEXT,
    SET_ID                       INTEGER,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    CONSTRAINT PK_TBL_CHANGE_LOG PRIMARY KEY (CHANGE_LOG_ID)
);

CREATE GENERATOR GEN_TBL_CHANGE_LOG_ID;

-- One row per closed issue: the close's history document
CREATE TABLE TBL_CLOSE_ISSUE_HISTORY (
    CLOSE_ISSUE_HISTORY_ID       INTEGER NOT NULL,
    CLOSE_ISSUE_DATE             DATE,
    HISTORY                      BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_TBL_CLOSE_ISSUE_HISTORY PRIMARY KEY (CLOSE_ISSUE_HISTORY_ID)
);

CREATE GENERATOR GEN_TBL_CLOSE_ISSUE_HISTORY_ID;

-- One row whose MTIME is the time of the list's last change
CREATE TABLE TBL_LAST_MODIFIED (
    MTIME                        TIMESTAMP
);

-- Subscription rates: a rate name, its delivery days and up to four terms (name, length, tax, rate)
CREATE TABLE TBL_RATE (
    RATE_ID                      SMALLINT NOT NULL,
    RATE_NAME                    VARCHAR(15),
    DAY_SUN                      VARCHAR(1),
    DAY_MON                      VARCHAR(1),
    DAY_TUE                      VARCHAR(1),
    DAY_WED                      VARCHAR(1),
    DAY_THU                      VARCHAR(1),
    DAY_FRI                      VARCHAR(1),
    DAY_SAT                      VARCHAR(1),
    TERM_NAME_1                  VARCHAR(15),
    TERM_LENGTH_1                SMALLINT,
    TERM_TAX_1                   NUMERIC(18,4),
    TERM_RATE_1                  NUMERIC(18,4),
    TERM_NAME_2                  VARCHAR(15),
    TERM_LENGTH_2                SMALLINT,
    TERM_TAX_2                   NUMERIC(18,4),
    TERM_RATE_2                  NUMERIC(18,4),
    TERM_NAME_3                  VARCHAR(15),
    TERM_LENGTH_3                SMALLINT,
    TERM_TAX_3                   NUMERIC(18,4),
    TERM_RATE_3                  NUMERIC(18,4),
    TERM_NAME_4                  VARCHAR(15),
    TERM_LENGTH_4                SMALLINT,
    TERM_TAX_4                   NUMERIC(18,4),
    TERM_RATE_4                  NUMERIC(18,4),
    PAID                         VARCHAR(1),
    TERM_UNIT_ID                 SMALLINT,
    DELIVERY_TYPE_ID             SMALLINT,
    E_DELIVERY_TYPE_ID           SMALLINT,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    RATE_TYPE_ID                 SMALLINT,
    DESCRIPTION                  VARCHAR(64),
    WEBPAY_EXPORT                VARCHAR(1),
    CONSTRAINT PK_TBL_RATE PRIMARY KEY (RATE_ID)
);

CREATE GENERATOR GEN_TBL_RATE_ID;

-- Promotional rates, laid out like TBL_RATE
CREATE TABLE TBL_PROMO_RATE (
    RATE_ID                      SMALLINT NOT NULL,
    RATE_NAME                    VARCHAR(15),
    DAY_SUN                      VARCHAR(1),
    DAY_MON                      VARCHAR(1),
    DAY_TUE                      VARCHAR(1),
    DAY_WED                      VARCHAR(1),
    DAY_THU                      VARCHAR(1),
    DAY_FRI                      VARCHAR(1),
    DAY_SAT                      VARCHAR(1),
    TERM_NAME_1                  VARCHAR(15),
    TERM_LENGTH_1                SMALLINT,
    TERM_TAX_1                   NUMERIC(18,4),
    TERM_RATE_1                  NUMERIC(18,4),
    TERM_NAME_2                  VARCHAR(15),
    TERM_LENGTH_2                SMALLINT,
    TERM_TAX_2                   NUMERIC(18,4),
    TERM_RATE_2                  NUMERIC(18,4),
    TERM_NAME_3                  VARCHAR(15),
    TERM_LENGTH_3                SMALLINT,
    TERM_TAX_3                   NUMERIC(18,4),
    TERM_RATE_3                  NUMERIC(18,4),
    TERM_NAME_4                  VARCHAR(15),
    TERM_LENGTH_4                SMALLINT,
    TERM_TAX_4                   NUMERIC(18,4),
    TERM_RATE_4                  NUMERIC(18,4),
    PAID                         VARCHAR(1),
    TERM_UNIT_ID                 SMALLINT,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    DESCRIPTION                  VARCHAR(64),
    WEBPAY_EXPORT                VARCHAR(1),
    CONSTRAINT PK_TBL_PROMO_RATE PRIMARY KEY (RATE_ID)
);

-- Payments, refunds, adjustments and the income records posted for a subscriber; logically deleted through DELETED
CREATE TABLE TBL_PAYMENT (
    PAYMENT_ID                   INTEGER NOT NULL,
    ADDRESS_ID                   INTEGER,
    DATE_FILED                   DATE,
    TRANSACTION_DATE             DATE,
    PAYMENT_CODE_ID              SMALLINT,
    DESCRIPTION                  VARCHAR(20),
    CHECK_RECEIPT                VARCHAR(10),
    AMOUNT                       NUMERIC(18,4),
    SET_DATE                     DATE,
    INITIALS                     VARCHAR(2),
    DISCOUNT                     NUMERIC(18,4),
    TAX                          NUMERIC(18,4),
    INCOME                       NUMERIC(18,4),
    TIP                          NUMERIC(18,4),
    PAYMENT_TERM                 SMALLINT,
    RESTART_DATE                 DATE,
    DELETED                      VARCHAR(1),
    CARRIER_CREDIT               NUMERIC(18,4),
    AGED_FLAG                    VARCHAR(1),
    PAY_TIME                     INTEGER,
    EXTEND_TYPE                  SMALLINT,
    INCOME_DATE                  DATE,
    TAX_DISTRICT                 VARCHAR(5),
    TAX_AMOUNT                   NUMERIC(18,5),
    REPORT_SORT                  VARCHAR(200),
    RATE_TYPE_ID                 SMALLINT,
    RATE_ID                      SMALLINT,
    RATE_NAME                    VARCHAR(15),
    TERM_NUMBER                  SMALLINT,
    TERM_NAME                    VARCHAR(15),
    TERM_LENGTH                  SMALLINT,
    TERM_INCOME                  NUMERIC(18,4),
    TERM_TAX                     NUMERIC(18,5),
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    CONSTRAINT PK_TBL_PAYMENT PRIMARY KEY (PAYMENT_ID)
);

CREATE GENERATOR GEN_TBL_PAYMENT_ID;

-- Payment codes and their names
CREATE TABLE TBL_PAYMENT_CODE (
    PAYMENT_CODE_ID              SMALLINT NOT NULL,
    PAYMENT_CODE                 VARCHAR(20),
    CONSTRAINT PK_TBL_PAYMENT_CODE PRIMARY KEY (PAYMENT_CODE_ID)
);

-- Pay types of subscribers
CREATE TABLE TBL_PAY_TYPE (
    PAY_TYPE_ID                  SMALLINT NOT NULL,
    DESCRIPTION                  VARCHAR(20),
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    VEXTORIAL_DEFINED            VARCHAR(1),
    VEXTORIAL_HIDDEN             VARCHAR(1),
    HIDDEN                       VARCHAR(1),
    CALCULATE_EI                 VARCHAR(1),
    PAID                         VARCHAR(1),
    CONSTRAINT PK_TBL_PAY_TYPE PRIMARY KEY (PAY_TYPE_ID)
);

CREATE GENERATOR GEN_TBL_PAY_TYPE_ID;

-- Delivery types of subscribers and rates
CREATE TABLE TBL_DELIVERY_TYPE (
    DELIVERY_TYPE_ID             SMALLINT NOT NULL,
    DESCRIPTION                  VARCHAR(20),
    VEXTORIAL_DEFINED            VARCHAR(1),
    VEXTORIAL_HIDDEN             VARCHAR(1),
    HIDDEN                       VARCHAR(1),
    ELECTRONIC                   VARCHAR(1),
    PRESS_RUN                    VARCHAR(1),
    CONSTRAINT PK_TBL_DELIVERY_TYPE PRIMARY KEY (DELIVERY_TYPE_ID)
);

CREATE GENERATOR GEN_TBL_DELIVERY_TYPE_ID;

-- Earned and unearned income records per subscriber and transaction date
CREATE TABLE TBL_INCOME_TRANSACTION (
    INCOME_TRANSACTION_ID        INTEGER NOT NULL,
    TRANSACTION_DATE             DATE,
    ADDRESS_ID                   INTEGER,
    UNEARNED                     NUMERIC(18,4),
    EARNED                       NUMERIC(18,4),
    VACATION_PACK                NUMERIC(18,4),
    NIE_AMOUNT                   NUMERIC(18,4),
    PAY_TM                       NUMERIC(18,4),
    UNEARNEDNM                   NUMERIC(18,4),
    SERVICE_USED                 NUMERIC(18,4),
    SERVICE_BALANCE              NUMERIC(18,4),
    REFUND                       NUMERIC(18,4),
    DAILY_RATE                   NUMERIC(18,4),
    NOTES                        VARCHAR(10),
    FROM_OLD_REC                 VARCHAR(1),
    REPORT_SORT                  VARCHAR(200),
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    DELIVERY_TYPE_ID             SMALLINT,
    TRANSFER_AMOUNT              NUMERIC(18,4),
    CONSTRAINT PK_TBL_INCOME_TRANSACTION PRIMARY KEY (INCOME_TRANSACTION_ID)
);

CREATE GENERATOR GEN_TBL_INCOME_TRANSACTION_ID;

-- Payments taken by the web service, waiting to be posted; RETRIEVE_TIMESTAMP marks a posted row
CREATE TABLE NEW_PAYMENTS (
    RETRIEVE_TIMESTAMP           TIMESTAMP,
    NEW_PAYMENT_ID               INTEGER,
    CUSTOMER_ID                  INTEGER,
    LIST_ID                      INTEGER,
    WEB_ID                       INTEGER,
    ADDRESS_ID                   INTEGER,
    TRANSACTION_DATE             DATE,
    PAYMENT_AMOUNT               NUMERIC(18,4),
    PAYMENT_CODE_ID              SMALLINT,
    PROMO_RATE                   SMALLINT,
    RATE                         SMALLINT,
    ADD_TIMESTAMP                TIMESTAMP
);


CREATE GENERATOR GEN_TBL_REPORT_ID;

-- Work table of the report engine: one sort key per selected record
CREATE TABLE TBL_SORT (
    SORT_ID                      INTEGER NOT NULL,
    RECORD_TYPE                  SMALLINT,
    AGENT_STATS_REC_ID           INTEGER,
    RACK_STATS_REC_ID            INTEGER,
    CONTRACTOR_STATS_REC_ID      INTEGER,
    DELIVERY_ROUTE_STATS_REC_ID  INTEGER,
    AGENT_REC_ID                 INTEGER,
    RACK_REC_ID                  INTEGER,
    CONTRACTOR_REC_ID            INTEGER,
    DELIVERY_ROUTE_REC_ID        INTEGER,
    ALTERNATE_ADDRESS_REC_ID     INTEGER,
    MEMO_REC_ID                  INTEGER,
    PAYMENT_REC_ID               INTEGER,
    BILLING_ADDRESS_REC_ID       INTEGER,
    SORT_KEY                     VARCHAR(1000),
    CONSTRAINT PK_TBL_SORT PRIMARY KEY (SORT_ID)
);

CREATE GENERATOR GEN_TBL_SORT_ID;

-- Messages printed on notices and reports, by type and number
CREATE TABLE TBL_MSG (
    MSG_ID                       INTEGER NOT NULL,
    MSG_TYPE_ID                  SMALLINT,
    MSG_NO                       SMALLINT,
    MSG                          VARCHAR(2000),
    CONSTRAINT PK_TBL_MSG PRIMARY KEY (MSG_ID)
);

CREATE GENERATOR GEN_TBL_MSG_ID;

-- The archived outputs of sorts and closes, one row per close date, mail class and report type
CREATE TABLE TBL_POSTAL_REP_ARCHIVE (
    POSTAL_REP_ARCHIVE_ID        INTEGER NOT NULL,
    CLOSE_DATE                   TIMESTAMP,
    REPORT_TYPE                  VARCHAR(30),
    REPORT_NAME                  VARCHAR(30),
    ALPHA_REPORT_ID              VARCHAR(2),
    DISPLAY_REPORT_NAME          VARCHAR(30),
    DISPLAY_ALPHA_REPORT_ID      VARCHAR(2),
    PRINTED_DATE                 TIMESTAMP,
    MAIL_CLASS                   VARCHAR(2),
    REPORT_DATA                  BLOB SUB_TYPE BINARY,
    PRINTER_TYPE                 VARCHAR(1),
    FULL_SERVICE                 VARCHAR(1),
    PERIODICAL_PENDING           VARCHAR(1),
    PROCESS                      VARCHAR(1),
    IGNORE                       VARCHAR(1),
    CONSTRAINT PK_TBL_POSTAL_REP_ARCHIVE PRIMARY KEY (POSTAL_REP_ARCHIVE_ID)
);

CREATE GENERATOR GEN_TBL_POSTAL_REP_ARCHIVE_ID;

-- Racks (self-service outlets) with their address, draw and unit costs per weekday
CREATE TABLE TBL_RACK (
    RACK_ID                      INTEGER NOT NULL,
    NAME_TYPE_ID                 SMALLINT,
    NAME_FIRST                   VARCHAR(20),
    NAME_LAST                    VARCHAR(20),
    NAME_PREFIX                  VARCHAR(20),
    NAME_SUFFIX                  VARCHAR(20),
    NAME_COMPANY                 VARCHAR(30),
    NAME2                        VARCHAR(30),
    CASS_ID                      INTEGER,
    CASS_DATE                    TIMESTAMP,
    CASS_STATUS                  INTEGER,
    ADDR1                        VARCHAR(30),
    ADDR2                        VARCHAR(30),
    CITY                         VARCHAR(20),
    STATE                        VARCHAR(2),
    ZIP                          VARCHAR(10),
    DP_CODE                      VARCHAR(2),
    COUNTRY                      VARCHAR(15),
    CARRT                        VARCHAR(4),
    CARRT_SEQ                    INTEGER,
    INCOUNTY_FLAG                VARCHAR(1),
    COUNTY_CODE                  SMALLINT,
    LOT_NO                       VARCHAR(4),
    LOT_CODE                     VARCHAR(1),
    DROP_LOCATION                VARCHAR(30),
    ACTIVE_FLAG                  VARCHAR(1),
    PHONE                        VARCHAR(10),
    NP_DRAW_SUN                  SMALLINT,
    NP_DRAW_MON                  SMALLINT,
    NP_DRAW_TUE                  SMALLINT,
    NP_DRAW_WED                  SMALLINT,
    NP_DRAW_THU                  SMALLINT,
    NP_DRAW_FRI                  SMALLINT,
    NP_DRAW_SAT                  SMALLINT,
    NP_UNIT_COST_SUN             NUMERIC(18,4),
    NP_UNIT_COST_MON             NUMERIC(18,4),
    NP_UNIT_COST_TUE             NUMERIC(18,4),
    NP_UNIT_COST_WED             NUMERIC(18,4),
    NP_UNIT_COST_THU             NUMERIC(18,4),
    NP_UNIT_COST_FRI             NUMERIC(18,4),
    NP_UNIT_COST_SAT             NUMERIC(18,4),
    REPORT_SORT                  VARCHAR(200),
    ABC_ZONE_CODE                SMALLINT,
    ABC_CATEGORY                 SMALLINT,
    NOTE                         BLOB SUB_TYPE TEXT,
    NIE                          VARCHAR(1) DEFAULT 'F',
    CONSTRAINT PK_TBL_RACK PRIMARY KEY (RACK_ID)
);

CREATE GENERATOR GEN_TBL_RACK_ID;

-- One row per rack and closed issue: draw, returns, charges, payment
CREATE TABLE TBL_RACK_STATS (
    RACK_STATS_ID                INTEGER NOT NULL,
    RACK_ID                      INTEGER,
    CLOSE_ISSUE_DATE             DATE,
    NP_DRAW                      INTEGER,
    NP_RETURNS                   INTEGER,
    NP_UNIT_COST                 NUMERIC(18,4),
    NP_CHARGE                    NUMERIC(18,4),
    NP_PAYMENT                   NUMERIC(18,4),
    NP_SHORTFALL                 NUMERIC(18,4),
    NP_PILFERAGE                 INTEGER,
    REPORT_SORT                  VARCHAR(200),
    CONSTRAINT PK_TBL_RACK_STATS PRIMARY KEY (RACK_STATS_ID)
);

CREATE GENERATOR GEN_TBL_RACK_STATS_ID;

-- Dealers (agents) with their address, draw and unit costs per weekday
CREATE TABLE TBL_AGENT (
    AGENT_ID                     INTEGER NOT NULL,
    DROP_LOCATION                VARCHAR(30),
    ACTIVE_FLAG                  VARCHAR(1),
    ABC_ZONE_CODE                SMALLINT,
    ABC_CATEGORY                 SMALLINT,
    BILL_SET                     SMALLINT,
    NAME_TYPE_ID                 SMALLINT,
    NAME_FIRST                   VARCHAR(20),
    NAME_LAST                    VARCHAR(20),
    NAME_PREFIX                  VARCHAR(20),
    NAME_SUFFIX                  VARCHAR(20),
    NAME_COMPANY                 VARCHAR(30),
    CASS_ID                      INTEGER,
    CASS_DATE                    TIMESTAMP,
    CASS_STATUS                  INTEGER,
    ADDR1                        VARCHAR(30),
    ADDR2                        VARCHAR(30),
    CITY                         VARCHAR(20),
    STATE                        VARCHAR(2),
    ZIP                          VARCHAR(10),
    PHONE                        VARCHAR(10),
    DP_CODE                      VARCHAR(2),
    LOT_NO                       VARCHAR(4),
    LOT_CODE                     VARCHAR(1),
    CARRT                        VARCHAR(4),
    CARRT_SEQ                    INTEGER,
    INCOUNTY_FLAG                VARCHAR(1),
    COUNTY_CODE                  SMALLINT,
    MAIL_FLAG                    VARCHAR(1),
    NP_DRAW_SUN                  SMALLINT,
    NP_DRAW_MON                  SMALLINT,
    NP_DRAW_TUE                  SMALLINT,
    NP_DRAW_WED                  SMALLINT,
    NP_DRAW_THU                  SMALLINT,
    NP_DRAW_FRI                  SMALLINT,
    NP_DRAW_SAT                  SMALLINT,
    NP_UNIT_COST_SUN             NUMERIC(18,4),
    NP_UNIT_COST_MON             NUMERIC(18,4),
    NP_UNIT_COST_TUE             NUMERIC(18,4),
    NP_UNIT_COST_WED             NUMERIC(18,4),
    NP_UNIT_COST_THU             NUMERIC(18,4),
    NP_UNIT_COST_FRI             NUMERIC(18,4),
    NP_UNIT_COST_SAT             NUMERIC(18,4),
    SHOPPER_DRAW_SUN             SMALLINT,
    SHOPPER_DRAW_MON             SMALLINT,
    SHOPPER_DRAW_TUE             SMALLINT,
    SHOPPER_DRAW_WED             SMALLINT,
    SHOPPER_DRAW_THU             SMALLINT,
    SHOPPER_DRAW_FRI             SMALLINT,
    SHOPPER_DRAW_SAT             SMALLINT,
    OVERNINETY_BALANCE           NUMERIC(18,4),
    NINETY_BALANCE               NUMERIC(18,4),
    SIXTY_BALANCE                NUMERIC(18,4),
    THIRTY_BALANCE               NUMERIC(18,4),
    CURRENT_BALANCE              NUMERIC(18,4),
    REPORT_SORT                  VARCHAR(200),
    NOTE                         BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_TBL_AGENT PRIMARY KEY (AGENT_ID)
);

CREATE GENERATOR GEN_TBL_AGENT_ID;

-- One row per dealer and closed issue
CREATE TABLE TBL_AGENT_STATS (
    AGENT_STATS_ID               INTEGER NOT NULL,
    AGENT_ID                     INTEGER,
    CLOSE_ISSUE_DATE             DATE,
    NP_DRAW                      INTEGER,
    NP_RETURNS                   INTEGER,
    UNIT_COST                    NUMERIC(18,4),
    TOTAL_CHARGE                 NUMERIC(18,4),
    PAYMENT                      NUMERIC(18,4),
    BALANCE                      NUMERIC(18,4),
    SHOPPER_DRAW                 INTEGER,
    REPORT_SORT                  VARCHAR(200),
    CONSTRAINT PK_TBL_AGENT_STATS PRIMARY KEY (AGENT_STATS_ID)
);

CREATE GENERATOR GEN_TBL_AGENT_STATS_ID;

-- Contractors who deliver home delivery routes, with twenty billing code amounts
CREATE TABLE TBL_CONTRACTOR (
    CONTRACTOR_ID                INTEGER NOT NULL,
    DROP_LOCATION                VARCHAR(30),
    NAME_TYPE_ID                 SMALLINT,
    NAME_FIRST                   VARCHAR(20),
    NAME_LAST                    VARCHAR(20),
    NAME_PREFIX                  VARCHAR(20),
    NAME_SUFFIX                  VARCHAR(20),
    NAME_COMPANY                 VARCHAR(30),
    NAME2                        VARCHAR(30),
    CASS_ID                      INTEGER,
    CASS_DATE                    TIMESTAMP,
    CASS_STATUS                  INTEGER,
    ADDR1                        VARCHAR(30),
    ADDR2                        VARCHAR(30),
    CITY                         VARCHAR(20),
    STATE                        VARCHAR(2),
    ZIP                          VARCHAR(10),
    DP_CODE                      VARCHAR(2),
    COUNTRY                      VARCHAR(15),
    CARRT                        VARCHAR(4),
    CARRT_SEQ                    INTEGER,
    INCOUNTY_FLAG                VARCHAR(1),
    COUNTY_CODE                  SMALLINT,
    LOT_NO                       VARCHAR(4),
    LOT_CODE                     VARCHAR(1),
    PHONE                        VARCHAR(10),
    CODE_AMOUNT_01               NUMERIC(18,4),
    CODE_AMOUNT_02               NUMERIC(18,4),
    CODE_AMOUNT_03               NUMERIC(18,4),
    CODE_AMOUNT_04               NUMERIC(18,4),
    CODE_AMOUNT_05               NUMERIC(18,4),
    CODE_AMOUNT_06               NUMERIC(18,4),
    CODE_AMOUNT_07               NUMERIC(18,4),
    CODE_AMOUNT_08               NUMERIC(18,4),
    CODE_AMOUNT_09               NUMERIC(18,4),
    CODE_AMOUNT_10               NUMERIC(18,4),
    CODE_AMOUNT_11               NUMERIC(18,4),
    CODE_AMOUNT_12               NUMERIC(18,4),
    CODE_AMOUNT_13               NUMERIC(18,4),
    CODE_AMOUNT_14               NUMERIC(18,4),
    CODE_AMOUNT_15               NUMERIC(18,4),
    CODE_AMOUNT_16               NUMERIC(18,4),
    CODE_AMOUNT_17               NUMERIC(18,4),
    CODE_AMOUNT_18               NUMERIC(18,4),
    CODE_AMOUNT_19               NUMERIC(18,4),
    CODE_AMOUNT_20               NUMERIC(18,4),
    REPORT_SORT                  VARCHAR(200),
    NOTE                         BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_TBL_CONTRACTOR PRIMARY KEY (CONTRACTOR_ID)
);

CREATE GENERATOR GEN_TBL_CONTRACTOR_ID;

-- Contractor billing lines per close
CREATE TABLE TBL_CONTRACTOR_STATS (
    CONTRACTOR_STATS_ID          INTEGER NOT NULL,
    CONTRACTOR_ID                INTEGER,
    CLOSE_DATE                   DATE,
    DESCRIPTION_CODE             SMALLINT,
    DESCRIPTION                  VARCHAR(15),
    AMOUNT                       NUMERIC(18,4),
    UNKNOWN_DATE                 DATE,
    REPORT_SORT                  VARCHAR(200),
    CONSTRAINT PK_TBL_CONTRACTOR_STATS PRIMARY KEY (CONTRACTOR_STATS_ID)
);

CREATE GENERATOR GEN_TBL_CONTRACTOR_STATS_ID;

-- Home delivery routes with draw, charges and credits per weekday
CREATE TABLE TBL_DELIVERY_ROUTE (
    DELIVERY_ROUTE_ID            SMALLINT NOT NULL,
    NAME                         VARCHAR(30),
    CONTRACTOR_ID                INTEGER,
    DROP_LOCATION                VARCHAR(30),
    ABC_ZONE_CODE                SMALLINT,
    NP_DRAW_SUN                  SMALLINT,
    NP_DRAW_MON                  SMALLINT,
    NP_DRAW_TUE                  SMALLINT,
    NP_DRAW_WED                  SMALLINT,
    NP_DRAW_THU                  SMALLINT,
    NP_DRAW_FRI                  SMALLINT,
    NP_DRAW_SAT                  SMALLINT,
    NP_CHARGE_SUN                NUMERIC(18,4),
    NP_CHARGE_MON                NUMERIC(18,4),
    NP_CHARGE_TUE                NUMERIC(18,4),
    NP_CHARGE_WED                NUMERIC(18,4),
    NP_CHARGE_THU                NUMERIC(18,4),
    NP_CHARGE_FRI                NUMERIC(18,4),
    NP_CHARGE_SAT                NUMERIC(18,4),
    NP_CREDIT_SUN                NUMERIC(18,4),
    NP_CREDIT_MON                NUMERIC(18,4),
    NP_CREDIT_TUE                NUMERIC(18,4),
    NP_CREDIT_WED                NUMERIC(18,4),
    NP_CREDIT_THU                NUMERIC(18,4),
    NP_CREDIT_FRI                NUMERIC(18,4),
    NP_CREDIT_SAT                NUMERIC(18,4),
    SHOPPER_DRAW_SUN             SMALLINT,
    SHOPPER_DRAW_MON             SMALLINT,
    SHOPPER_DRAW_TUE             SMALLINT,
    SHOPPER_DRAW_WED             SMALLINT,
    SHOPPER_DRAW_THU             SMALLINT,
    SHOPPER_DRAW_FRI             SMALLINT,
    SHOPPER_DRAW_SAT             SMALLINT,
    SHOPPER_CREDIT_SUN           NUMERIC(18,4),
    SHOPPER_CREDIT_MON           NUMERIC(18,4),
    SHOPPER_CREDIT_TUE           NUMERIC(18,4),
    SHOPPER_CREDIT_WED           NUMERIC(18,4),
    SHOPPER_CREDIT_THU           NUMERIC(18,4),
    SHOPPER_CREDIT_FRI           NUMERIC(18,4),
    SHOPPER_CREDIT_SAT           NUMERIC(18,4),
    REPORT_SORT                  VARCHAR(200),
    NOTE                         BLOB SUB_TYPE TEXT,
    NP_FREE_SUN                  SMALLINT,
    NP_FREE_MON                  SMALLINT,
    NP_FREE_TUE                  SMALLINT,
    NP_FREE_WED                  SMALLINT,
    NP_FREE_THU                  SMALLINT,
    NP_FREE_FRI                  SMALLINT,
    NP_FREE_SAT                  SMALLINT,
    CONSTRAINT PK_TBL_DELIVERY_ROUTE PRIMARY KEY (DELIVERY_ROUTE_ID)
);

CREATE GENERATOR GEN_TBL_DELIVERY_ROUTE_ID;

-- One row per home delivery route and closed issue
CREATE TABLE TBL_DELIVERY_ROUTE_STATS (
    DELIVERY_ROUTE_STATS_ID      INTEGER NOT NULL,
    DELIVERY_ROUTE_ID            SMALLINT,
    CLOSE_ISSUE_DATE             DATE,
    NP_EXTRAS                    INTEGER,
    NP_CARRIER_COLLECT           INTEGER,
    NP_CHARGE                    NUMERIC(18,4),
    NP_COMP                      INTEGER,
    NP_OFFICE_PAY                INTEGER,
    NP_CREDIT                    NUMERIC(18,4),
    NP_FREE                      INTEGER,
    SHOPPER_BULK                 INTEGER,
    SHOPPER_CREDIT               NUMERIC(18,4),
    CONTRACTOR_ID                INTEGER,
    REPORT_SORT                  VARCHAR(200),
    CONSTRAINT PK_TBL_DELIVERY_ROUTE_STATS PRIMARY KEY (DELIVERY_ROUTE_STATS_ID)
);

CREATE GENERATOR GEN_TBL_DELIVERY_ROUTE_STATS_ID;

-- Default unit charges and credits per weekday: D_ columns for home delivery routes, R_ for racks, A_ for dealers
CREATE TABLE TBL_CDRA_DEFAULT (
    CDRA_DEFAULT_ID              INTEGER NOT NULL,
    D_NP_U_CHARGE_SUN            NUMERIC(18,4),
    D_NP_U_CHARGE_MON            NUMERIC(18,4),
    D_NP_U_CHARGE_TUE            NUMERIC(18,4),
    D_NP_U_CHARGE_WED            NUMERIC(18,4),
    D_NP_U_CHARGE_THU            NUMERIC(18,4),
    D_NP_U_CHARGE_FRI            NUMERIC(18,4),
    D_NP_U_CHARGE_SAT            NUMERIC(18,4),
    D_NP_U_CREDIT_SUN            NUMERIC(18,4),
    D_NP_U_CREDIT_MON            NUMERIC(18,4),
    D_NP_U_CREDIT_TUE            NUMERIC(18,4),
    D_NP_U_CREDIT_WED            NUMERIC(18,4),
    D_NP_U_CREDIT_THU            NUMERIC(18,4),
    D_NP_U_CREDIT_FRI            NUMERIC(18,4),
    D_NP_U_CREDIT_SAT            NUMERIC(18,4),
    D_SHOPPER_U_CREDIT_SUN       NUMERIC(18,4),
    D_SHOPPER_U_CREDIT_MON       NUMERIC(18,4),
    D_SHOPPER_U_CREDIT_TUE       NUMERIC(18,4),
    D_SHOPPER_U_CREDIT_WED       NUMERIC(18,4),
    D_SHOPPER_U_CREDIT_THU       NUMERIC(18,4),
    D_SHOPPER_U_CREDIT_FRI       NUMERIC(18,4),
    D_SHOPPER_U_CREDIT_SAT       NUMERIC(18,4),
    R_U_CHARGE_SUN               NUMERIC(18,4),
    R_U_CHARGE_MON               NUMERIC(18,4),
    R_U_CHARGE_TUE               NUMERIC(18,4),
    R_U_CHARGE_WED               NUMERIC(18,4),
    R_U_CHARGE_THU               NUMERIC(18,4),
    R_U_CHARGE_FRI               NUMERIC(18,4),
    R_U_CHARGE_SAT               NUMERIC(18,4),
    A_U_CHARGE_SUN               NUMERIC(18,4),
    A_U_CHARGE_MON               NUMERIC(18,4),
    A_U_CHARGE_TUE               NUMERIC(18,4),
    A_U_CHARGE_WED               NUMERIC(18,4),
    A_U_CHARGE_THU               NUMERIC(18,4),
    A_U_CHARGE_FRI               NUMERIC(18,4),
    A_U_CHARGE_SAT               NUMERIC(18,4),
    CHARGE_DESC_01               VARCHAR(15),
    CHARGE_DESC_02               VARCHAR(15),
    CHARGE_DESC_03               VARCHAR(15),
    CHARGE_DESC_04               VARCHAR(15),
    CHARGE_DESC_05               VARCHAR(15),
    CHARGE_DESC_06               VARCHAR(15),
    CHARGE_DESC_07               VARCHAR(15),
    CHARGE_DESC_08               VARCHAR(15),
    CHARGE_DESC_09               VARCHAR(15),
    CHARGE_DESC_10               VARCHAR(15),
    CHARGE_DESC_11               VARCHAR(15),
    CHARGE_DESC_12               VARCHAR(15),
    CHARGE_DESC_13               VARCHAR(15),
    CHARGE_DESC_14               VARCHAR(15),
    CHARGE_DESC_15               VARCHAR(15),
    CHARGE_DESC_16               VARCHAR(15),
    CHARGE_DESC_17               VARCHAR(15),
    CHARGE_DESC_18               VARCHAR(15),
    CHARGE_DESC_19               VARCHAR(15),
    CHARGE_DESC_20               VARCHAR(15),
    D_TMC_U_CREDIT_SUN           NUMERIC(18,4),
    CONSTRAINT PK_TBL_CDRA_DEFAULT PRIMARY KEY (CDRA_DEFAULT_ID)
);

CREATE GENERATOR GEN_TBL_CDRA_DEFAULT_ID;

-- Audit categories; a category posted without a description is given the description "n/a"
CREATE TABLE TBL_CATEGORY (
    CATEGORY_ID                  SMALLINT NOT NULL,
    DESCRIPTION                  VARCHAR(20),
    CONSTRAINT PK_TBL_CATEGORY PRIMARY KEY (CATEGORY_ID)
);

CREATE GENERATOR GEN_TBL_CATEGORY_ID;

-- Audit zones; a zone posted without a description is given the description "n/a"
CREATE TABLE TBL_ZONE (
    ZONE_ID                      SMALLINT NOT NULL,
    DESCRIPTION                  VARCHAR(20),
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    CONSTRAINT PK_TBL_ZONE PRIMARY KEY (ZONE_ID)
);

CREATE GENERATOR GEN_TBL_ZONE_ID;

-- Bundle delivery route sets
CREATE TABLE TBL_BDR_SET (
    BDR_SET_ID                   INTEGER NOT NULL,
    NAME                         VARCHAR(30),
    PRINT_DEFAULT_ROUTE          VARCHAR(1),
    CONSTRAINT PK_TBL_BDR_SET PRIMARY KEY (BDR_SET_ID)
);

-- Bundle delivery routes of a set, each with its driver
CREATE TABLE TBL_BDR_ROUTE (
    BDR_ROUTE_ID                 INTEGER NOT NULL,
    BDR_SET_ID                   INTEGER,
    BDR_ROUTE_NO                 SMALLINT,
    DRIVER_NAME                  VARCHAR(30),
    CONSTRAINT PK_TBL_BDR_ROUTE PRIMARY KEY (BDR_ROUTE_ID)
);

CREATE GENERATOR GEN_TBL_BDR_ROUTE_ID;

-- Drops of a bundle delivery route in their order, each at a dealer, a rack or a home delivery route
CREATE TABLE TBL_BDR_DROP (
    BDR_DROP_ID                  INTEGER NOT NULL,
    BDR_ROUTE_ID                 INTEGER,
    BDR_ORDER                    INTEGER,
    DRA_CODE                     VARCHAR(4),
    BDR_AGENT_ID                 INTEGER,
    BDR_RACK_ID                  INTEGER,
    BDR_DELIVERY_ROUTE_ID        SMALLINT,
    CONSTRAINT PK_TBL_BDR_DROP PRIMARY KEY (BDR_DROP_ID)
);

CREATE GENERATOR GEN_TBL_BDR_DROP_ID;

-- Shopper delivery districts
CREATE TABLE TBL_SD_ROUTE (
    SD_ROUTE_ID                  SMALLINT NOT NULL,
    DISTRICT_NAME                VARCHAR(30),
    CONSTRAINT PK_TBL_SD_ROUTE PRIMARY KEY (SD_ROUTE_ID)
);

CREATE GENERATOR GEN_TBL_SD_ROUTE_ID;

-- Drops of a shopper delivery district in their order
CREATE TABLE TBL_SD_DROP (
    SD_DROP_ID                   INTEGER NOT NULL,
    SD_ROUTE_ID                  SMALLINT,
    SD_ORDER                     INTEGER,
    DRA_CODE                     VARCHAR(4),
    SD_AGENT_ID                  INTEGER,
    SD_RACK_ID                   INTEGER,
    SD_DELIVERY_ROUTE_ID         SMALLINT,
    CONSTRAINT PK_TBL_SD_DROP PRIMARY KEY (SD_DROP_ID)
);

CREATE GENERATOR GEN_TBL_SD_DROP_ID;

-- Sub-lists: named selections with a stored SQL condition
CREATE TABLE TBL_SUBLIST (
    SUBLIST_ID                   INTEGER NOT NULL,
    NAME                         VARCHAR(30),
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    ACTIVE_FLAG                  VARCHAR(1),
    WHERE_CLAUSE                 BLOB SUB_TYPE TEXT,
    SAMPLING_FLAG                VARCHAR(1),
    MAIL_ENTRY_ID                INTEGER,
    SHOPPER_FLAG                 VARCHAR(1),
    SMART_SAMPLE                 VARCHAR(1),
    CONSTRAINT PK_TBL_SUBLIST PRIMARY KEY (SUBLIST_ID)
);

CREATE GENERATOR GEN_TBL_SUBLIST_ID;

-- Inserts with their weight and activity flags
CREATE TABLE TBL_INSERT (
    INSERT_ID                    SMALLINT NOT NULL,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    NAME                         VARCHAR(15),
    WEIGHT                       DOUBLE PRECISION,
    NP_ACTIVE_FLAG               VARCHAR(1),
    SHOPPER_ACTIVE_FLAG          VARCHAR(1),
    SMART_SAMPLE                 VARCHAR(1) DEFAULT 'F',
    CONSTRAINT PK_TBL_INSERT PRIMARY KEY (INSERT_ID)
);

CREATE GENERATOR GEN_TBL_INSERT_ID;

-- Coverage of an insert: the routes (5-digit ZIP and carrier route) that receive it
CREATE TABLE TBL_INSERT_ROUTE (
    INSERT_ROUTE_ID              INTEGER NOT NULL,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    ROUTE_CODE                   VARCHAR(5),
    CARRT                        VARCHAR(4),
    INSERT_ID                    SMALLINT,
    CONSTRAINT PK_TBL_INSERT_ROUTE PRIMARY KEY (INSERT_ROUTE_ID)
);

CREATE GENERATOR GEN_TBL_INSERT_ROUTE_ID;

-- Smart-sampling routes and their counts
CREATE TABLE TBL_SMART_SAMPLING (
    ZIP_5                        VARCHAR(5),
    POST_OFFICE                  VARCHAR(30),
    CARRT                        VARCHAR(4),
    PARENT_ID                    INTEGER,
    SAMPLING                     VARCHAR(1),
    LABELED                      VARCHAR(1),
    SUBSCRIBERS                  INTEGER,
    SAMPLES                      INTEGER,
    DELSTATS_MAX                 INTEGER,
    AUTO_ADDED                   VARCHAR(1),
    LAST_SAMPLED                 DATE,
    SMART_SAMPLING_ID            INTEGER NOT NULL,
    OVERRIDE                     INTEGER,
    CONSTRAINT PK_TBL_SMART_SAMPLING PRIMARY KEY (SMART_SAMPLING_ID)
);

CREATE GENERATOR GEN_TBL_SMART_SAMPLING_ID;

-- Saturation, sample and bundle flags per 5-digit ZIP and carrier route
CREATE TABLE TBL_SAT_SAMP_BUNDLE (
    SAT_SAMP_BUNDLE_ID           INTEGER NOT NULL,
    ZIP_5DIGIT                   VARCHAR(5),
    CARRT                        VARCHAR(4),
    SATURATION_COUNT             SMALLINT,
    SAMPLE_FLAG                  VARCHAR(1),
    BUNDLE_FLAG                  VARCHAR(1),
    CONSTRAINT PK_TBL_SAT_SAMP_BUNDLE PRIMARY KEY (SAT_SAMP_BUNDLE_ID)
);

CREATE GENERATOR GEN_TBL_SAT_SAMP_BUNDLE_ID;

-- Carrier routes covered by the shopper
CREATE TABLE TBL_SHOPPER_COVERAGE (
    SHOPPER_COVERAGE_ID          SMALLINT NOT NULL,
    ZIP5                         VARCHAR(5),
    CARRT                        VARCHAR(4),
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    CONSTRAINT PK_TBL_SHOPPER_COVERAGE PRIMARY KEY (SHOPPER_COVERAGE_ID)
);

CREATE GENERATOR GEN_TBL_SHOPPER_COVERAGE_ID;

-- Mail entry points (post offices of entry) with their forms, counts, facility and permit data
CREATE TABLE TBL_MAIL_ENTRY (
    MAIL_ENTRY_ID                INTEGER NOT NULL,
    NAME                         VARCHAR(30),
    MAILING_FORM_ID              SMALLINT,
    USE_DEFAULT_POE              VARCHAR(1),
    POE_CITY_STATE               VARCHAR(30),
    POE_ZIP                      VARCHAR(5),
    POE_PLUS4                    VARCHAR(4),
    MAIL_ENTRY_TYPE_ID           SMALLINT,
    USE_DEFAULT_VALUES           VARCHAR(1),
    PIECE_WEIGHT                 DOUBLE PRECISION,
    AUTO_SACK_COUNT              VARCHAR(1),
    SACK_COUNT                   SMALLINT,
    AUTO_BUNDLE_COUNT            VARCHAR(1),
    BUNDLE_COUNT                 SMALLINT,
    TRAY_COUNT                   SMALLINT,
    AUTO_PALLET_COUNT            VARCHAR(1),
    PALLET_COUNT                 SMALLINT,
    EDITION                      VARCHAR(10),
    FACILITY_NAME                VARCHAR(30),
    FACILITY_ADDRESS             VARCHAR(30),
    LOCALE_CODE                  VARCHAR(10),
    PERMIT                       VARCHAR(7),
    FACILITY_NAME_8125           VARCHAR(30),
    FACILITY_ADDRESS_8125        VARCHAR(30),
    CITY_STATE_8125              VARCHAR(30),
    ZIP_8125                     VARCHAR(5),
    PLUS4_8125                   VARCHAR(4),
    LOCALE_CODE_8125             VARCHAR(10),
    CREATE_POSTAGE_FORM          VARCHAR(1),
    CREATE_FORM_8125             VARCHAR(1),
    USE_VERIFICATION_LOCATION    VARCHAR(1),
    USE_CUSTOM_EDITION           VARCHAR(1),
    CONSTRAINT PK_TBL_MAIL_ENTRY PRIMARY KEY (MAIL_ENTRY_ID)
);

CREATE GENERATOR GEN_TBL_MAIL_ENTRY_ID;

-- Entries of the postal exception tables
CREATE TABLE TBL_POSTAL_EXCEPTION_DATA (
    POSTAL_EXCEPTION_DATA_ID     INTEGER NOT NULL,
    DATUM                        VARCHAR(6),
    DATUM2                       INTEGER,
    POSTAL_EXCEPTION_ID          SMALLINT DEFAULT 0,
    MAIL_ENTRY_ID                INTEGER,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    CONSTRAINT PK_TBL_POSTAL_EXCEPTION_DATA PRIMARY KEY (POSTAL_EXCEPTION_DATA_ID)
);

CREATE GENERATOR GEN_TBL_POSTAL_EX_DATA_ID;

-- Names of 5-digit ZIP codes
CREATE TABLE TBL_ZIP_5DIGIT_NAME (
    ZIP_5DIGIT                   VARCHAR(5),
    NAME                         VARCHAR(30)
);

-- Audit counts per closed issue, zone, category and weekday
CREATE TABLE TBL_AUDIT_STATS (
    AUDIT_STATS_ID               INTEGER NOT NULL,
    CLOSE_ISSUE_DATE             DATE,
    ZONE_ID                      SMALLINT,
    CATEGORY_ID                  SMALLINT,
    DOW                          SMALLINT,
    AUDIT_COUNT                  INTEGER,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    PRESS_RUN                    VARCHAR(1),
    CONSTRAINT PK_TBL_AUDIT_STATS PRIMARY KEY (AUDIT_STATS_ID)
);

CREATE GENERATOR GEN_TBL_AUDIT_STATS_ID;

-- Audit category of each delivery type and pay type pair
CREATE TABLE TBL_AUDIT_DETAIL (
    AUDIT_DETAIL_ID              INTEGER NOT NULL,
    DELIVERY_TYPE_ID             SMALLINT,
    PAY_TYPE_ID                  SMALLINT,
    CATEGORY_ID                  SMALLINT,
    CONSTRAINT PK_TBL_AUDIT_DETAIL PRIMARY KEY (AUDIT_DETAIL_ID)
);

CREATE GENERATOR GEN_TBL_AUDIT_DETAIL_ID;

-- Other audit lines
CREATE TABLE TBL_AUDIT_OTHER (
    AUDIT_OTHER_ID               SMALLINT NOT NULL,
    DESCRIPTION                  VARCHAR(20),
    CATEGORY_ID                  SMALLINT,
    CONSTRAINT PK_TBL_AUDIT_OTHER PRIMARY KEY (AUDIT_OTHER_ID)
);

CREATE GENERATOR GEN_TBL_AUDIT_OTHER_ID;

-- Audit reporting set-up: zone and category descriptions and the categories of carrier and mail counts
CREATE TABLE TBL_AUDIT_REPORTING (
    AUDIT_REPORTING_ID           INTEGER NOT NULL,
    ABC_ZONE_DESC_1              VARCHAR(20),
    ABC_ZONE_DESC_2              VARCHAR(20),
    ABC_ZONE_DESC_3              VARCHAR(20),
    ABC_ZONE_DESC_4              VARCHAR(20),
    ABC_ZONE_DESC_5              VARCHAR(20),
    ABC_CATEGORY_DESC_01         VARCHAR(20),
    ABC_CATEGORY_DESC_02         VARCHAR(20),
    ABC_CATEGORY_DESC_03         VARCHAR(20),
    ABC_CATEGORY_DESC_04         VARCHAR(20),
    ABC_CATEGORY_DESC_05         VARCHAR(20),
    ABC_CATEGORY_DESC_06         VARCHAR(20),
    ABC_CATEGORY_DESC_07         VARCHAR(20),
    ABC_CATEGORY_DESC_08         VARCHAR(20),
    ABC_CATEGORY_DESC_09         VARCHAR(20),
    ABC_CATEGORY_DESC_10         VARCHAR(20),
    ABC_CATEGORY_DESC_11         VARCHAR(20),
    ABC_CATEGORY_DESC_12         VARCHAR(20),
    ABC_CATEGORY_DESC_13         VARCHAR(20),
    ABC_CATEGORY_DESC_14         VARCHAR(20),
    ABC_CATEGORY_DESC_15         VARCHAR(20),
    ABC_CATEGORY_DESC_16         VARCHAR(20),
    ABC_CATEGORY_DESC_17         VARCHAR(20),
    ABC_CATEGORY_DESC_18         VARCHAR(20),
    ABC_CATEGORY_DESC_19         VARCHAR(20),
    ABC_CATEGORY_DESC_20         VARCHAR(20),
    CARRIER_EXTRA_CATEGORY       SMALLINT,
    CARRIER_SAMPLE_CATEGORY      SMALLINT,
    CARRIER_OFFICE_PAY_CATEGORY  SMALLINT,
    CARRIER_COMP_CATEGORY        SMALLINT,
    CARRIER_COLLECT_CATEGORY     SMALLINT,
    MAIL_SAMPLE_CATEGORY         SMALLINT,
    MAIL_OFFICE_PAY_CATEGORY     SMALLINT,
    MAIL_COMP_CATEGORY           SMALLINT,
    MAIL_COLLECT_CATEGORY        SMALLINT,
    RACK_RETURNS_CATEGORY        SMALLINT,
    AGENT_RETURNS_CATEGORY       SMALLINT,
    SHOPPER_COUNT_CATEGORY       SMALLINT,
    CONSTRAINT PK_TBL_AUDIT_REPORTING PRIMARY KEY (AUDIT_REPORTING_ID)
);

CREATE GENERATOR GEN_TBL_AUDIT_REPORTING_ID;

-- PS Form 3526 counts per closed issue, pay status and delivery type
CREATE TABLE TBL_FORM_3526_STATS (
    FORM_3526_STATS_ID           INTEGER NOT NULL,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    CLOSE_ISSUE_DATE             DATE,
    PAY_STATUS                   VARCHAR(10),
    DELIVERY_TYPE_ID             SMALLINT,
    AUDIT_COUNT                  INTEGER,
    CONSTRAINT PK_TBL_FORM_3526_STATS PRIMARY KEY (FORM_3526_STATS_ID)
);

CREATE GENERATOR GEN_TBL_FORM_3526_STATS_ID;

-- Periodicals sort control of lists converted from the older product
CREATE TABLE TBL_SORT_CONTROL_2C (
    SORT_CONTROL_2C_ID           INTEGER NOT NULL,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    FORM                         SMALLINT,
    ADDRESS_SELECT_OPTION        SMALLINT,
    SACK_TAG_PRINTER             SMALLINT,
    USE_SKIP_SACK_TAG_TABLE      VARCHAR(1),
    DO_SPECIAL_FIRM              VARCHAR(1),
    USE_FIRM_NAME                VARCHAR(1),
    FIRM_ORDER                   SMALLINT,
    AUTOMATED_MAILING            VARCHAR(1),
    USE_SAMPLE_TABLE             VARCHAR(1),
    ASFM100_MACHINABLE           VARCHAR(1),
    USE_DMM950_RULES             VARCHAR(1),
    USE_DMM910_RULES             VARCHAR(1),
    USE_DMM920_RULES             VARCHAR(1),
    USE_ADC_DISCOUNT             VARCHAR(1),
    WS_ASCENDING                 VARCHAR(1),
    PRINT_CARRT                  VARCHAR(1),
    NON_INSERTED_LAST            VARCHAR(1),
    SACK_TABLE_OVERRIDE          VARCHAR(1),
    PUBLICATION_NAME             VARCHAR(60),
    PUBLICATION_NUMBER           VARCHAR(20),
    EDITION                      VARCHAR(20),
    ISSUE_DATE                   DATE,
    FREQUENCY                    VARCHAR(10),
    POSTAL_FINANCE_NUMBER        VARCHAR(20),
    MAIL_DATE                    DATE,
    POE_CITY_STATE               VARCHAR(30),
    NONSUB_10PC_RULE             VARCHAR(1),
    NEWS_OR_PERIODICAL_ID        SMALLINT,
    USE_TUBS                     VARCHAR(1),
    TUBS_PRINT_LAST              VARCHAR(1),
    CONTACT_PERSON               VARCHAR(40),
    CONTACT_PHONE                VARCHAR(20),
    ALL_TUBS                     VARCHAR(1),
    CONSTRAINT PK_TBL_SORT_CONTROL_2C PRIMARY KEY (SORT_CONTROL_2C_ID)
);

CREATE GENERATOR GEN_TBL_SORT_CONTROL_2C_ID;

-- Marketing Mail sort control of lists converted from the older product
CREATE TABLE TBL_SORT_CONTROL_3C (
    SORT_CONTROL_3C_ID           INTEGER NOT NULL,
    CTIME                        TIMESTAMP,
    MTIME                        TIMESTAMP,
    SORT_TYPE_3C                 SMALLINT,
    MAIL_ENTRY_POINT             VARCHAR(30),
    FORM                         SMALLINT,
    ADDRESS_SELECT_OPTION        SMALLINT,
    SACK_TAG_PRINTER             SMALLINT,
    USE_SKIP_SACK_TAG_TABLE      VARCHAR(1),
    AUTOMATED_MAILING            VARCHAR(1),
    NON_MACHINABLE_LETTERS       VARCHAR(1),
    USE_BUNDLE_ROUTE_TABLE       VARCHAR(1),
    ASFM100_MACHINABLE           VARCHAR(1),
    USE_DMM950_RULES             VARCHAR(1),
    USE_DMM910_RULES             VARCHAR(1),
    USE_DMM920_RULES             VARCHAR(1),
    PACKAGE_5DIGIT_MIN           SMALLINT,
    WS_ASCENDING                 VARCHAR(1),
    PRINT_CARRT                  VARCHAR(1),
    NON_INSERTED_LAST            VARCHAR(1),
    SACK_TABLE_OVERRIDE          VARCHAR(1),
    USE_CURRENT_RESIDENT         VARCHAR(1),
    MAILING_DATE                 DATE,
    PERMIT_NO                    VARCHAR(10),
    PHONE                        VARCHAR(20),
    PERMIT_HOLDER_LINE1          VARCHAR(40),
    PERMIT_HOLDER_LINE2          VARCHAR(40),
    PERMIT_HOLDER_LINE3          VARCHAR(40),
    PERMIT_HOLDER_LINE4          VARCHAR(40),
    LIST_OWNER_LINE1             VARCHAR(40),
    LIST_OWNER_LINE2             VARCHAR(40),
    LIST_OWNER_LINE3             VARCHAR(40),
    LIST_OWNER_LINE4             VARCHAR(40),
    MAILING_AGENT_LINE1          VARCHAR(40),
    MAILING_AGENT_LINE2          VARCHAR(40),
    MAILING_AGENT_LINE3          VARCHAR(40),
    MAILING_AGENT_LINE4          VARCHAR(40),
    POE_CITY_STATE               VARCHAR(30),
    RECEIPT_NO                   VARCHAR(10),
    PN_ON_ECR                    VARCHAR(1),
    PERMIT_HOLDER_PHONE          VARCHAR(20),
    MAILING_AGENT_PHONE          VARCHAR(20),
    SIGNED_BY                    VARCHAR(40),
    SIGNED_BY_PHONE              VARCHAR(20),
    CONSTRAINT PK_TBL_SORT_CONTROL_3C PRIMARY KEY (SORT_CONTROL_3C_ID)
);

CREATE GENERATOR GEN_TBL_SORT_CONTROL_3C_ID;

-- Subscription processing and notice schedule of lists converted from the older product
CREATE TABLE TBL_SUB_SCHEDULE (
    SUB_SCHEDULE_ID              INTEGER NOT NULL,
    SUB_PROCESSING_TYPE          SMALLINT,
    NOTIFY_FREQUENCY             SMALLINT,
    NOTIFY_COUNT                 SMALLINT,
    NOTIFY_REPORT                SMALLINT,
    EXPIRES_AT_END_OF_MONTH      VARCHAR(1),
    SEND_EXPIRATION_NOTICE       VARCHAR(1),
    AUTOMATICALLY_EXPIRE         VARCHAR(1),
    CURRENT_SUB_EXPIRE_DAYS      SMALLINT,
    NEW_SUB_EXPIRE_DAYS          SMALLINT,
    CURRENT_SUB_OLD_DATE         DATE,
    NEW_SUB_OLD_DATE             DATE,
    MESSAGE1_BEGIN_DATE          DATE,
    MESSAGE1_END_DATE            DATE,
    MESSAGE2_BEGIN_DATE          DATE,
    MESSAGE2_END_DATE            DATE,
    MESSAGE3_BEGIN_DATE          DATE,
    MESSAGE3_END_DATE            DATE,
    GMESSAGE1_BEGIN_DATE         DATE,
    GMESSAGE1_END_DATE           DATE,
    GMESSAGE2_BEGIN_DATE         DATE,
    GMESSAGE2_END_DATE           DATE,
    GMESSAGE3_BEGIN_DATE         DATE,
    GMESSAGE3_END_DATE           DATE,
    EXPIRE_BEGIN_DATE            DATE,
    EXPIRE_END_DATE              DATE,
    NMESSAGE1_BEGIN_DATE         DATE,
    NMESSAGE1_END_DATE           DATE,
    NMESSAGE2_BEGIN_DATE         DATE,
    NMESSAGE2_END_DATE           DATE,
    NMESSAGE3_BEGIN_DATE         DATE,
    NMESSAGE3_END_DATE           DATE,
    NEXPIRE_BEGIN_DATE           DATE,
    NEXPIRE_END_DATE             DATE,
    CONSTRAINT PK_TBL_SUB_SCHEDULE PRIMARY KEY (SUB_SCHEDULE_ID)
);

CREATE GENERATOR GEN_TBL_SUB_SCHEDULE_ID;

-- The list's configuration values (the List. keys of the configuration
-- store), one row per key; changes are recorded in TBL_CHANGE_LOG.
CREATE TABLE TBL_CONFIG (
    CONFIG_ID                    INTEGER NOT NULL,
    KEY_NAME                     VARCHAR(255) NOT NULL,
    KEY_VALUE                    BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_TBL_CONFIG PRIMARY KEY (CONFIG_ID),
    CONSTRAINT UQ_TBL_CONFIG_KEY_NAME UNIQUE (KEY_NAME)
);
CREATE GENERATOR GEN_TBL_CONFIG_ID;

-- One number per transaction that writes change-log entries.
CREATE GENERATOR GEN_TBL_CHANGE_LOG_SET_ID;

COMMIT;
