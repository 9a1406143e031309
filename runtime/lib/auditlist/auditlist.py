"""The list audit: consistency checks on a whole list database.

The program closes the list, calls AuditList().auditList(list, log, schema)
on a worker thread and opens the list again; True means the list passed.
The database is reached through the program's built-in module
vx_config_host (ListDatabase: bound parameters, one read-only use here).

Checks, each a finding when it fails:
  - the stored procedures the program calls are all in the list;
  - no payment and no income row belongs to a subscriber that is gone;
  - no key generator stands below the largest key of its table, which
    would make the next insert collide.

Each finding, and a summary line, goes to the status log when one is named.
"""

import datetime
import os

REQUIRED_PROCEDURES = ('ADD_TO_DEFAULT_ROUTE', 'CHANGE_LOG', 'CREATE_DEFAULT_ROUTE', 'RECALC_DEALER_BALANCES')

# Rows whose subscriber must exist: (what, table).
SUBSCRIBER_ROWS = (
    ('payment', 'TBL_PAYMENT'),
    ('income transaction', 'TBL_INCOME_TRANSACTION'),
)

# Keys filled from a generator: (table, key column, generator).
GENERATED_KEYS = (
    ('TBL_ADDRESS', 'ADDRESS_ID', 'GEN_TBL_ADDRESS_ID'),
    ('TBL_MEMO', 'MEMO_ID', 'GEN_TBL_MEMO_ID'),
    ('TBL_PAYMENT', 'PAYMENT_ID', 'GEN_TBL_PAYMENT_ID'),
    ('TBL_INCOME_TRANSACTION', 'INCOME_TRANSACTION_ID', 'GEN_TBL_INCOME_TRANSACTION_ID'),
    ('TBL_CHANGE_LOG', 'CHANGE_LOG_ID', 'GEN_TBL_CHANGE_LOG_ID'),
)


class AuditLog(object):
    """The status log of one audit; nothing is written without a file."""

    def __init__(self, path):
        self.path = path

    def write(self, text):
        if not self.path:
            return
        folder = os.path.dirname(self.path)
        if folder and not os.path.isdir(folder):
            os.makedirs(folder)
        stamp = datetime.datetime.now().strftime('%Y-%m-%dT%H:%M:%S')
        with open(self.path, 'a', encoding='cp1252', errors='replace') as out:
            out.write('%s %s\n' % (stamp, text))


class AuditList(object):
    """One audit object per run, as the program creates it."""

    def auditList(self, listPath, logFile, schemaFile):
        log = AuditLog(logFile)
        log.write('Auditing list %s' % listPath)
        if schemaFile and not os.path.isfile(schemaFile):
            log.write('The configuration schema %s is missing.' % schemaFile)
        import vx_config_host
        database = vx_config_host.ListDatabase(listPath, '', '')
        try:
            findings = self.findings(database)
        finally:
            database.close()
        for finding in findings:
            log.write(finding)
        if findings:
            log.write('List audit failed: %d finding(s).' % len(findings))
        else:
            log.write('List audit passed.')
        return not findings

    def findings(self, database):
        found = []
        found.extend(self.missing_procedures(database))
        found.extend(self.orphan_rows(database))
        found.extend(self.lagging_generators(database))
        return found

    @staticmethod
    def missing_procedures(database):
        rows = database.query('select trim(rdb$procedure_name) from rdb$procedures')
        present = set(row[0] for row in rows)
        return ['The stored procedure %s is missing.' % name
                for name in REQUIRED_PROCEDURES if name not in present]

    @staticmethod
    def orphan_rows(database):
        found = []
        for what, table in SUBSCRIBER_ROWS:
            rows = database.query(
                'select count(*) from %s r where r.address_id is not null and not exists '
                '(select 1 from tbl_address a where a.address_id = r.address_id)' % table)
            count = rows[0][0]
            if count:
                found.append('%d %s row(s) of %s belong to no subscriber.' % (count, what, table))
        return found

    @staticmethod
    def lagging_generators(database):
        found = []
        for table, key, generator in GENERATED_KEYS:
            rows = database.query('select gen_id(%s, 0), (select max(%s) from %s) from rdb$database'
                                  % (generator, key, table))
            value, largest = rows[0]
            if largest is not None and value < largest:
                found.append('The generator %s (%d) is below the largest %s of %s (%d).'
                             % (generator, value, key, table, largest))
        return found


def auditList(listPath, logFile, schemaFile):
    """The audit as one call."""
    return AuditList().auditList(listPath, logFile, schemaFile)
