/* The installed ICU under the name the embedded engine asks for first.
 *
 * At its first attach the engine looks for ICU by trying library names and
 * entry points version by version, from the one it prefers upwards: some
 * four thousand failed library look-ups (about a second) before it reaches
 * the installed ICU. These two libraries carry the names of its preferred
 * version (the library names as SONAME, the entry points with that major
 * version as suffix); the program loads them before the engine starts, so
 * the engine's first try finds them already loaded. Each entry point only
 * calls the installed ICU's own function (the engine takes an entry point
 * only from the library it loaded), so the engine works with ICU itself
 * and keeps the collation versions it stores in the databases. */
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/uclean.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <unicode/utrans.h>
#include <unicode/uversion.h>

#define VX_STRING2(text) #text
#define VX_STRING(text) VX_STRING2(text)

/* The engine asks for the deprecated transliterator opening too. */
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

/* One entry point: exported as `name`_<major>; `name` in the call goes
 * through ICU's renaming to the installed version's function. */
#define VX_ICU_ALIAS(type, name, params, args)                                            \
    __attribute__((visibility("default"))) type VxAlias_##name params __asm__(#name "_" VX_STRING(VX_ICU_ALIAS_MAJOR)); \
    type VxAlias_##name params { return name args; }

#ifdef VX_ICU_ALIAS_I18N
VX_ICU_ALIAS(void, ucol_close, (UCollator* a), (a))
VX_ICU_ALIAS(void, ucol_getContractionsAndExpansions, (const UCollator* a, USet* b, USet* c, UBool d, UErrorCode* e), (a, b, c, d, e))
VX_ICU_ALIAS(int32_t, ucol_getSortKey, (const UCollator* a, const UChar* b, int32_t c, uint8_t* d, int32_t e), (a, b, c, d, e))
VX_ICU_ALIAS(UCollator*, ucol_open, (const char* a, UErrorCode* b), (a, b))
VX_ICU_ALIAS(void, ucol_setAttribute, (UCollator* a, UColAttribute b, UColAttributeValue c, UErrorCode* d), (a, b, c, d))
VX_ICU_ALIAS(UCollationResult, ucol_strcoll, (const UCollator* a, const UChar* b, int32_t c, const UChar* d, int32_t e), (a, b, c, d, e))
VX_ICU_ALIAS(void, ucol_getVersion, (const UCollator* a, UVersionInfo b), (a, b))
VX_ICU_ALIAS(UTransliterator*, utrans_open, (const char* a, UTransDirection b, const UChar* c, int32_t d, UParseError* e, UErrorCode* f), (a, b, c, d, e, f))
VX_ICU_ALIAS(void, utrans_close, (UTransliterator* a), (a))
VX_ICU_ALIAS(void, utrans_transUChars, (const UTransliterator* a, UChar* b, int32_t* c, int32_t d, int32_t e, int32_t* f, UErrorCode* g), (a, b, c, d, e, f, g))
#else
VX_ICU_ALIAS(void, u_init, (UErrorCode* a), (a))
VX_ICU_ALIAS(void, u_setDataDirectory, (const char* a), (a))
VX_ICU_ALIAS(void, u_versionToString, (const UVersionInfo a, char* b), (a, b))
VX_ICU_ALIAS(int32_t, uloc_countAvailable, (void), ())
VX_ICU_ALIAS(const char*, uloc_getAvailable, (int32_t a), (a))
VX_ICU_ALIAS(void, uset_close, (USet* a), (a))
VX_ICU_ALIAS(int32_t, uset_getItem, (const USet* a, int32_t b, UChar32* c, UChar32* d, UChar* e, int32_t f, UErrorCode* g), (a, b, c, d, e, f, g))
VX_ICU_ALIAS(int32_t, uset_getItemCount, (const USet* a), (a))
VX_ICU_ALIAS(USet*, uset_open, (UChar32 a, UChar32 b), (a, b))
VX_ICU_ALIAS(UConverter*, ucnv_open, (const char* a, UErrorCode* b), (a, b))
VX_ICU_ALIAS(void, ucnv_close, (UConverter* a), (a))
VX_ICU_ALIAS(int32_t, ucnv_fromUChars, (UConverter* a, char* b, int32_t c, const UChar* d, int32_t e, UErrorCode* f), (a, b, c, d, e, f))
VX_ICU_ALIAS(UChar32, u_tolower, (UChar32 a), (a))
VX_ICU_ALIAS(UChar32, u_toupper, (UChar32 a), (a))
VX_ICU_ALIAS(int32_t, u_strCompare, (const UChar* a, int32_t b, const UChar* c, int32_t d, UBool e), (a, b, c, d, e))
VX_ICU_ALIAS(int32_t, u_countChar32, (const UChar* a, int32_t b), (a, b))
VX_ICU_ALIAS(UChar32, utf8_nextCharSafeBody, (const uint8_t* a, int32_t* b, int32_t c, UChar32 d, UBool e), (a, b, c, d, e))
VX_ICU_ALIAS(void, UCNV_FROM_U_CALLBACK_STOP, (const void* a, UConverterFromUnicodeArgs* b, const UChar* c, int32_t d, UChar32 e, UConverterCallbackReason f, UErrorCode* g), (a, b, c, d, e, f, g))
VX_ICU_ALIAS(void, UCNV_TO_U_CALLBACK_STOP, (const void* a, UConverterToUnicodeArgs* b, const char* c, int32_t d, UConverterCallbackReason e, UErrorCode* f), (a, b, c, d, e, f))
VX_ICU_ALIAS(void, ucnv_fromUnicode, (UConverter* a, char** b, const char* c, const UChar** d, const UChar* e, int32_t* f, UBool g, UErrorCode* h), (a, b, c, d, e, f, g, h))
VX_ICU_ALIAS(void, ucnv_toUnicode, (UConverter* a, UChar** b, const UChar* c, const char** d, const char* e, int32_t* f, UBool g, UErrorCode* h), (a, b, c, d, e, f, g, h))
VX_ICU_ALIAS(void, ucnv_getInvalidChars, (const UConverter* a, char* b, int8_t* c, UErrorCode* d), (a, b, c, d))
VX_ICU_ALIAS(int8_t, ucnv_getMaxCharSize, (const UConverter* a), (a))
VX_ICU_ALIAS(int8_t, ucnv_getMinCharSize, (const UConverter* a), (a))
VX_ICU_ALIAS(void, ucnv_setFromUCallBack, (UConverter* a, UConverterFromUCallback b, const void* c, UConverterFromUCallback* d, const void** e, UErrorCode* f), (a, b, c, d, e, f))
VX_ICU_ALIAS(void, ucnv_setToUCallBack, (UConverter* a, UConverterToUCallback b, const void* c, UConverterToUCallback* d, const void** e, UErrorCode* f), (a, b, c, d, e, f))
#endif
