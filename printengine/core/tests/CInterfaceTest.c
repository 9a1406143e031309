/* Drives libvxPrintEngine through its public header alone, as a C program.
 * Argument: a work folder the test may create and fill. */
#include "printengine/core/vxPrintEngine.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Failed checks are counted and the run goes on, so one run reports all of them. main turns the
   count into the exit status. */
static int failures = 0;

/* The do/while(0) makes the macro a single statement, so it can stand with its semicolon in an
   unbraced if. It does not leave the function on failure. */
#define CHECK(cond)                                                         \
    do {                                                                    \
        if (!(cond)) {                                                      \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                     \
        }                                                                   \
    } while (0)

/* Any failure of stat counts as "not there", including a folder that cannot be searched. */
static int exists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

static void progressTexts(void)
{
    char buf[64];
    char small[10];
    fo_GetProgressText(7, 12, buf, sizeof buf);
    CHECK(strcmp(buf, "Printed page 12") == 0);
    /* Ten bytes hold nine characters and the terminator, so the text is cut after "Printed p". */
    fo_GetProgressText(7, 12, small, sizeof small);
    CHECK(strcmp(small, "Printed p") == 0);
    xml_GetProgressText(3, 1, buf, sizeof buf);
    CHECK(strcmp(buf, "Start of settings") == 0);
    xml_GetProgressText(5, 2, buf, sizeof buf);
    CHECK(strcmp(buf, "End of labels") == 0);
    fo_GetProgressText(3, 3, buf, sizeof buf);
    CHECK(buf[0] == '\0');
    fo_GetProgressText(9, 1, buf, sizeof buf);
    CHECK(buf[0] == '\0');
    /* Ten bytes are the nine letters and the terminator. With a size of 0 the call must not even
       write a terminator. */
    memcpy(buf, "untouched", 10);
    fo_GetProgressText(7, 1, buf, 0);
    CHECK(strcmp(buf, "untouched") == 0);
}

static void engineLifecycle(const char* work)
{
    void* pe = 0;
    char name[1024];
    char five[5];
    const char* list = 0;
    const char* firstList;
    char emptyDir[512], labelFile[512], rawFile[512];

    snprintf(emptyDir, sizeof emptyDir, "%s/no-drivers", work);
    snprintf(labelFile, sizeof labelFile, "%s/labels.lb2x", work);
    snprintf(rawFile, sizeof rawFile, "%s/raw.out", work);
    /* The result is ignored because the folder may be left from an earlier run. */
    mkdir(emptyDir, 0755);

    new_PrintEngine(&pe);
    CHECK(pe != 0);

    pe_getReportName(pe, name, sizeof name);
    CHECK(strcmp(name, "Printed report") == 0);
    /* Filled with x so that the terminator found below must come from the call. Comparing five
       bytes covers "Prin" and its zero. */
    memset(five, 'x', sizeof five);
    pe_getReportName(pe, five, sizeof five);
    CHECK(memcmp(five, "Prin", 5) == 0);
    pe_getReportDate(pe, name, sizeof name);
    CHECK(name[0] == '\0');

    pe_getAllPrinterNames(pe, emptyDir, &list);
    CHECK(list && strcmp(list, "\tCSV\nGDI:\n\tgdi\nBar Code:\nDot Matrix:\nText Output:\n") == 0);
    firstList = list;
    pe_getAllPrinterNames(pe, emptyDir, &list);
    CHECK(list && strcmp(list, "\tCSV\nGDI:\n\tgdi\nBar Code:\nDot Matrix:\nText Output:\n") == 0);
    (void)firstList; /* released by the second call: not to be read any more */

    CHECK(pe_setFontDirectory(pe, work) == 0);
    CHECK(pe_enableDebugMode(pe) == 0);
    CHECK(pe_disableDebugMode(pe) == 0);
    pe_setDocumentName(pe, "Renewals: May/June  ");

    CHECK(pe_selectPrinter(pe, "LB2X", labelFile) == 0);
    CHECK(!exists(labelFile));
    CHECK(pe_printDoc(pe) == 0);

    {
        char printer[600];
        /* The printer name carries a "file:" prefix, while the check for the file below uses the
           bare path. */
        snprintf(printer, sizeof printer, "file:%s/never.pdf", work);
        CHECK(pe_selectPrinter(pe, "gdi", printer) == 0);
        CHECK(pe_setFontDirectory(pe, emptyDir) == 6);
        CHECK(pe_getPageCount(pe) == 0);
        CHECK(pe_printDoc(pe) == 0); /* nothing recorded: no job, no file */
        snprintf(printer, sizeof printer, "%s/never.pdf", work);
        CHECK(!exists(printer));
    }

    CHECK(pe_selectPrinter(pe, "pdflib", rawFile) == 4);
    CHECK(!exists(rawFile)); /* written beside it, and only once a document prints */
    /* Closing gives 0 both times, so a caller need not keep track of whether a printer is still
       open. */
    CHECK(pe_closePrinter(pe) == 0);
    CHECK(pe_closePrinter(pe) == 0);
    CHECK(pe_getPageWidth(pe) == 8.5);
    CHECK(pe_getPageHeight(pe) == 11.0);

    /* Takes the address of the handle and sets the handle to null, which makes the repeated call
       harmless. A null address is accepted as well. */
    del_PrintEngine(&pe);
    CHECK(pe == 0);
    del_PrintEngine(&pe);
    CHECK(pe == 0);
    del_PrintEngine(0);
    /* rmdir only removes empty folders, so a leftover file here would keep the work folder in
       place. */
    unlink(rawFile);
    rmdir(emptyDir);
}

int main(int argc, char** argv)
{
    const char* work = argc > 1 ? argv[1] : "c-interface-work";
    mkdir(work, 0755);
    progressTexts();
    engineLifecycle(work);
    rmdir(work);
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    /* Returns 1 and not the count, because an exit status keeps only eight bits and 256 failures
       would read as success. */
    return failures ? 1 : 0;
}
