/* The Source Control Plug-in API, version 1.3, as providers, forwarders and hosts of this project use it:
 * types, result codes, flags, callbacks, records and the exported functions. Written from Microsoft's
 * published reference; usable from C and C++.
 *
 * The Windows-width types are declared exactly as platform/win/types.h declares them (LONG and BOOL are
 * 32-bit, long is 64-bit here), so both headers may be included in any order. Flag constants carry no L
 * suffix for the same reason: 0x1L would be a 64-bit long on Linux. */
#ifndef ZARNIK_SCC_SCC_H
#define ZARNIK_SCC_SCC_H

#include <stdint.h>

/* ---- Windows-width types ---------------------------------------------------------------------------- */

typedef int32_t LONG;
typedef int32_t BOOL;
typedef uint32_t DWORD;
typedef void* LPVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;

#ifdef __cplusplus
struct HWND__;
typedef HWND__* HWND;
#else
struct HWND__;
typedef struct HWND__* HWND;
#endif

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#define SCC_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes ----------------------------------------------------------------------------------- */

typedef LONG SCCRTN;

#define IS_SCC_ERROR(rtn) ((rtn) < 0)
#define IS_SCC_SUCCESS(rtn) ((rtn) == SCC_OK)
#define IS_SCC_WARNING(rtn) ((rtn) > 0)

#define SCC_I_SHARESUBPROJOK 7
#define SCC_I_FILEDIFFERS 6
#define SCC_I_RELOADFILE 5
#define SCC_I_FILENOTAFFECTED 4
#define SCC_I_PROJECTCREATED 3
#define SCC_I_OPERATIONCANCELED 2
#define SCC_I_ADV_SUPPORT 1

#define SCC_OK 0

#define SCC_E_INITIALIZEFAILED (-1)
#define SCC_E_UNKNOWNPROJECT (-2)
#define SCC_E_COULDNOTCREATEPROJECT (-3)
#define SCC_E_NOTCHECKEDOUT (-4)
#define SCC_E_ALREADYCHECKEDOUT (-5)
#define SCC_E_FILEISLOCKED (-6)
#define SCC_E_FILEOUTEXCLUSIVE (-7)
#define SCC_E_ACCESSFAILURE (-8)
#define SCC_E_CHECKINCONFLICT (-9)
#define SCC_E_FILEALREADYEXISTS (-10)
#define SCC_E_FILENOTCONTROLLED (-11)
#define SCC_E_FILEISCHECKEDOUT (-12)
#define SCC_E_NOSPECIFIEDVERSION (-13)
#define SCC_E_OPNOTSUPPORTED (-14)
#define SCC_E_NONSPECIFICERROR (-15)
#define SCC_E_OPNOTPERFORMED (-16)
#define SCC_E_TYPENOTSUPPORTED (-17)
#define SCC_E_VERIFYMERGE (-18)
#define SCC_E_FIXMERGE (-19)
#define SCC_E_SHELLFAILURE (-20)
#define SCC_E_INVALIDUSER (-21)
#define SCC_E_PROJECTALREADYOPEN (-22)
#define SCC_E_PROJSYNTAXERR (-23)
#define SCC_E_INVALIDFILEPATH (-24)
#define SCC_E_PROJNOTOPEN (-25)
#define SCC_E_NOTAUTHORIZED (-26)
#define SCC_E_FILESYNTAXERR (-27)
#define SCC_E_FILENOTEXIST (-28)
#define SCC_E_CONNECTIONFAILURE (-29)
#define SCC_E_UNKNOWNERROR (-30)
#define SCC_E_BACKGROUNDGETINPROGRESS (-31)

/* ---- Version ---------------------------------------------------------------------------------------- */

/* SccGetVersion: major in the high word, minor in the low word. */
#define SCC_MAJOR_VER_VAL 1
#define SCC_MINOR_VER_VAL 3
#define SCC_VER_NUM ((SCC_MAJOR_VER_VAL << 16) | SCC_MINOR_VER_VAL)
#define SCC_GET_MAJOR_VER(ver) (((ver) >> 16) & 0xFFFF)
#define SCC_GET_MINOR_VER(ver) ((ver)&0xFFFF)

/* ---- String sizes ----------------------------------------------------------------------------------- */

#define SCC_NAME_LEN 31
#define SCC_AUXLABEL_LEN 31
#define SCC_USER_LEN 31
#define SCC_PRJPATH_LEN 300
#define SCC_NAME_SIZE (SCC_NAME_LEN + 1)
#define SCC_AUXLABEL_SIZE (SCC_AUXLABEL_LEN + 1)
#define SCC_USER_SIZE (SCC_USER_LEN + 1)
#define SCC_PRJPATH_SIZE (SCC_PRJPATH_LEN + 1)
/* The reference uses SCC_AUXPATH_SIZE without defining it; the auxiliary project path travels in buffers of
 * the project path's size (SccAddFilesFromSCC says so), so it gets that size. */
#define SCC_AUXPATH_LEN SCC_PRJPATH_LEN
#define SCC_AUXPATH_SIZE SCC_PRJPATH_SIZE

/* ---- File and folder status ------------------------------------------------------------------------- */

enum SccStatus {
    SCC_STATUS_INVALID = -1,
    SCC_STATUS_NOTCONTROLLED = 0x0000,
    SCC_STATUS_CONTROLLED = 0x0001,
    SCC_STATUS_CHECKEDOUT = 0x0002,
    SCC_STATUS_OUTOTHER = 0x0004,
    SCC_STATUS_OUTEXCLUSIVE = 0x0008,
    SCC_STATUS_OUTMULTIPLE = 0x0010,
    SCC_STATUS_OUTOFDATE = 0x0020,
    SCC_STATUS_DELETED = 0x0040,
    SCC_STATUS_LOCKED = 0x0080,
    SCC_STATUS_MERGED = 0x0100,
    SCC_STATUS_SHARED = 0x0200,
    SCC_STATUS_PINNED = 0x0400,
    SCC_STATUS_MODIFIED = 0x0800,
    SCC_STATUS_OUTBYUSER = 0x1000,
    SCC_STATUS_NOMERGE = 0x2000,
    SCC_STATUS_RESERVED_1 = 0x4000,
    SCC_STATUS_RESERVED_2 = 0x8000
};

enum SccDirStatus {
    SCC_DIRSTATUS_INVALID = -1,
    SCC_DIRSTATUS_NOTCONTROLLED = 0x0000,
    SCC_DIRSTATUS_CONTROLLED = 0x0001,
    SCC_DIRSTATUS_EMPTYPROJ = 0x0002
};

/* ---- Capabilities (SccInitialize's lpSccCaps) ------------------------------------------------------- */

#define SCC_CAP_REMOVE 0x00000001
#define SCC_CAP_RENAME 0x00000002
#define SCC_CAP_DIFF 0x00000004
#define SCC_CAP_HISTORY 0x00000008
#define SCC_CAP_PROPERTIES 0x00000010
#define SCC_CAP_RUNSCC 0x00000020
#define SCC_CAP_GETCOMMANDOPTIONS 0x00000040
#define SCC_CAP_QUERYINFO 0x00000080
#define SCC_CAP_GETEVENTS 0x00000100
#define SCC_CAP_GETPROJPATH 0x00000200
#define SCC_CAP_ADDFROMSCC 0x00000400
#define SCC_CAP_COMMENTCHECKOUT 0x00000800
#define SCC_CAP_COMMENTCHECKIN 0x00001000
#define SCC_CAP_COMMENTADD 0x00002000
#define SCC_CAP_COMMENTREMOVE 0x00004000
#define SCC_CAP_TEXTOUT 0x00008000
#define SCC_CAP_CREATESUBPROJECT 0x00010000
#define SCC_CAP_GETPARENTPROJECT 0x00020000
#define SCC_CAP_BATCH 0x00040000
#define SCC_CAP_DIRECTORYSTATUS 0x00080000
#define SCC_CAP_DIRECTORYDIFF 0x00100000
#define SCC_CAP_ADD_STORELATEST 0x00200000
#define SCC_CAP_HISTORY_MULTFILE 0x00400000
#define SCC_CAP_IGNORECASE 0x00800000
#define SCC_CAP_IGNORESPACE 0x01000000
#define SCC_CAP_POPULATELIST 0x02000000
#define SCC_CAP_COMMENTPROJECT 0x04000000
#define SCC_CAP_MULTICHECKOUT 0x08000000
#define SCC_CAP_DIFFALWAYS 0x10000000
#define SCC_CAP_GET_NOUI 0x20000000
#define SCC_CAP_REENTRANT 0x40000000
/* Bit 31 does not fit a positive int: typed as the LONG it is stored in. */
#define SCC_CAP_SCCFILE ((LONG)0x80000000u)

/* Extended capabilities (1.3): numbers asked one at a time through SccGetExtendedCapabilities, not bits. */
#define SCC_EXCAP_CHECKOUT_LOCALVER 1
#define SCC_EXCAP_BACKGROUND_GET 2
#define SCC_EXCAP_ENUM_CHANGED_FILES 3
#define SCC_EXCAP_POPULATELIST_DIR 4
#define SCC_EXCAP_QUERYCHANGES 5
#define SCC_EXCAP_ADD_FILES_FROM_SCC 6
#define SCC_EXCAP_GET_USER_OPTIONS 7
#define SCC_EXCAP_THREADSAFE_QUERY_INFO 8
#define SCC_EXCAP_REMOVE_DIR 9
#define SCC_EXCAP_DELETE_CHECKEDOUT 10
#define SCC_EXCAP_RENAME_CHECKEDOUT 11

/* ---- Command options and bit flags ------------------------------------------------------------------ */

/* SccCheckin, SccAdd (per file). */
#define SCC_KEEP_CHECKEDOUT 0x1000

/* SccAdd, per file. TEXT and BINARY exclude each other; neither is AUTO. The published pages disagree on
 * BINARY and ADD_STORELATEST (0x04/0x02 on the bit-flags page, swapped on the SccAdd page); these are the
 * values of the published header that environments are compiled against, and of the SccAdd page, so that
 * a flag means the same whichever header an environment was built on. Nothing in this system reads
 * either bit. */
#define SCC_FILETYPE_AUTO 0x00
#define SCC_FILETYPE_TEXT 0x01
#define SCC_FILETYPE_BINARY 0x02
#define SCC_ADD_STORELATEST 0x04
#define SCC_FILETYPE_TEXT_ANSI 0x08
#define SCC_FILETYPE_UTF8 0x10
#define SCC_FILETYPE_UTF16LE 0x20
#define SCC_FILETYPE_UTF16BE 0x40

/* SccDiff. The quick-diff flags exclude each other and mean "no user interface". */
#define SCC_DIFF_IGNORECASE 0x0002
#define SCC_DIFF_IGNORESPACE 0x0004
#define SCC_DIFF_QD_CONTENTS 0x0010
#define SCC_DIFF_QD_CHECKSUM 0x0020
#define SCC_DIFF_QD_TIME 0x0040
#define SCC_DIFF_QUICK_DIFF 0x0070 /* mask of the three, never passed itself */

/* SccPopulateList. */
#define SCC_PL_DIR 0x00000001

/* SccPopulateDirList. */
#define SCC_PDL_ONELEVEL 0x0000
#define SCC_PDL_RECURSIVE 0x0001
#define SCC_PDL_INCLUDEFILES 0x0002

/* SccOpenProject. */
#define SCC_OP_CREATEIFNEW 0x00000001
#define SCC_OP_SILENTOPEN 0x00000002

/* SccGet, SccCheckout, SccBackgroundGet. */
#define SCC_GET_ALL 0x00000001
#define SCC_GET_RECURSIVE 0x00000002

/* SccSetOption: options and their values. */
#define SCC_OPT_EVENTQUEUE 1
#define SCC_OPT_USERDATA 2
#define SCC_OPT_HASCANCELMODE 3
#define SCC_OPT_NAMECHANGEPFN 4
#define SCC_OPT_SCCCHECKOUTONLY 5
#define SCC_OPT_SHARESUBPROJ 6
#define SCC_OPT_EQ_DISABLE 0
#define SCC_OPT_EQ_ENABLE 1
#define SCC_OPT_HCM_NO 0
#define SCC_OPT_HCM_YES 1
#define SCC_OPT_SCO_NO 0
#define SCC_OPT_SCO_YES 1

/* SccGetUserOption. The reference publishes no numbers; the provider answers option 1 with the value 1
 * (yes) and every other option with 2 and SCC_E_OPNOTSUPPORTED. The check-out flag of the same name has no
 * published number and no reader here, so it is not declared. */
#define SCC_USEROPT_CHECKOUT_LOCALVER 1
#define SCC_USEROPT_COLV_NO 0
#define SCC_USEROPT_COLV_YES 1

/* Commands, for SccGetCommandOptions and SccPopulateList. Those two take the command as the LONG it
 * travels as (an enum SCCCOMMAND has its size), since an environment may pass any number there. */
enum SCCCOMMAND {
    SCC_COMMAND_GET,
    SCC_COMMAND_CHECKOUT,
    SCC_COMMAND_CHECKIN,
    SCC_COMMAND_UNCHECKOUT,
    SCC_COMMAND_ADD,
    SCC_COMMAND_REMOVE,
    SCC_COMMAND_DIFF,
    SCC_COMMAND_HISTORY,
    SCC_COMMAND_RENAME,
    SCC_COMMAND_PROPERTIES,
    SCC_COMMAND_OPTIONS
};

/* The provider's own options record, handed out by SccGetCommandOptions and passed back unread by the
 * environment. */
typedef LPVOID LPCMDOPTS;

/* ---- Text-out messages ------------------------------------------------------------------------------ */

enum SCCMSGTYPE {
    SCC_MSG_RTN_CANCEL = -1,
    SCC_MSG_RTN_OK = 0,
    SCC_MSG_INFO = 1,
    SCC_MSG_WARNING = 2,
    SCC_MSG_ERROR = 3,
    SCC_MSG_STATUS = 4,
    SCC_MSG_DOCANCEL = 5,
    SCC_MSG_STARTCANCEL = 6,
    SCC_MSG_STOPCANCEL = 7,
    /* 1.3 background-get messages: no numbers are published; they continue the list. Their display
     * string is one of the SccMsgData records below. */
    SCC_MSG_BACKGROUND_IS_CANCELLED = 8,
    SCC_MSG_BACKGROUND_ON_BEFORE_GET_FILE = 9,
    SCC_MSG_BACKGROUND_ON_AFTER_GET_FILE = 10,
    SCC_MSG_BACKGROUND_ON_MESSAGE = 11
};

typedef struct SccMsgDataIsCancelled {
    DWORD dwBackgroundOperationID;
} SccMsgDataIsCancelled;

typedef struct SccMsgDataOnBeforeGetFile {
    DWORD dwBackgroundOperationID;
    LPCSTR szFile;
} SccMsgDataOnBeforeGetFile;

typedef struct SccMsgDataOnAfterGetFile {
    DWORD dwBackgroundOperationID;
    LPCSTR szFile;
    SCCRTN sResult;
} SccMsgDataOnAfterGetFile;

typedef struct SccMsgDataOnMessage {
    DWORD dwBackgroundOperationID;
    LPCSTR szMessage;
    BOOL bIsError;
} SccMsgDataOnMessage;

/* ---- Callbacks -------------------------------------------------------------------------------------- */

/* One output line without CR/LF; answers SCC_MSG_RTN_OK or SCC_MSG_RTN_CANCEL. */
typedef LONG (*LPTEXTOUTPROC)(LPSTR display_string, LONG mesg_type);

/* fAddRemove TRUE adds the file to the environment's list, FALSE removes it; the answer FALSE stops. */
typedef BOOL (*POPLISTFUNC)(LPVOID pvCallerData, BOOL fAddRemove, LONG nStatus, LPSTR lpFileName);

/* Called for controlled folders (bFolder TRUE) and, when asked, files. */
typedef BOOL (*POPDIRLISTFUNC)(LPVOID pvCallerData, BOOL bFolder, LPCSTR lpDirectoryOrFileName);

/* Set through SCC_OPT_NAMECHANGEPFN with its data through SCC_OPT_USERDATA. */
typedef void (*OPTNAMECHANGEPFN)(LPVOID pvCallerData, LPCSTR pszOldName, LPCSTR pszNewName);

/* SccQueryChanges: change codes. The reference names them without numbers; these are the numbers in the
 * published order, which the system's status mapping also uses. */
#define SCC_CHANGE_UNKNOWN 0
#define SCC_CHANGE_UNCHANGED 1
#define SCC_CHANGE_DIFFERENT 2
#define SCC_CHANGE_NONEXISTENT 3
#define SCC_CHANGE_DATABASE_DELETED 4
#define SCC_CHANGE_LOCAL_DELETED 5
#define SCC_CHANGE_DATABASE_ADDED 6
#define SCC_CHANGE_LOCAL_ADDED 7
#define SCC_CHANGE_RENAMED_TO 8
#define SCC_CHANGE_RENAMED_FROM 9

typedef struct QUERYCHANGESDATA_A {
    DWORD dwSize; /* sizeof(QUERYCHANGESDATA) */
    LPCSTR lpFileName;
    DWORD dwChangeType; /* SCC_CHANGE_* */
    LPCSTR lpLatestName;
} QUERYCHANGESDATA_A;

/* Only the ANSI form exists here: text is UTF-8 throughout. */
typedef QUERYCHANGESDATA_A QUERYCHANGESDATA;

typedef BOOL (*QUERYCHANGESFUNC)(LPVOID pvCallerData, QUERYCHANGESDATA* pChangesData);

/* SccQueryInfoEx: the record handed to the environment's callback, one per call, refilled per file. Its
 * layout is an interface and fixed: 64 bytes, pointers at 16 and 24. */
#define QUERYINFOEX_RECORD_SIZE 64
#define QUERYINFOEX_KIND_STATUSTEXT 1

typedef struct QueryInfoExRecord {
    DWORD dwSize; /* QUERYINFOEX_RECORD_SIZE */
    DWORD dwReserved1;
    DWORD dwKind; /* QUERYINFOEX_KIND_STATUSTEXT */
    DWORD dwReserved2;
    LPCSTR lpFileName;       /* the environment's own element of its file array */
    LPCSTR lpExtendedStatus; /* the provider's copy, valid during the callback; "" when there is none */
    DWORD dwReserved3[8];
} QueryInfoExRecord;

/* An answer of 0 stops the walk (SccQueryInfoEx then returns SCC_I_OPERATIONCANCELED). */
typedef BOOL (*QUERYINFOEXFUNC)(LPVOID pvCallerData, QueryInfoExRecord* pRecord);

/* ---- Registration and the MSSCCPRJ.SCC file --------------------------------------------------------- */

#define STR_SCC_PROVIDER_REG_LOCATION "Software\\SourceCodeControlProvider"
#define STR_PROVIDERREGKEY "ProviderRegKey"
#define STR_SCCPROVIDERPATH "SCCServerPath"
#define STR_SCCPROVIDERNAME "SCCServerName"
#define STR_SCC_INI_SECTION "Source Code Control"
#define SCC_PROJECTNAME_KEY "SCC_Project_Name"
#define SCC_PROJECTAUX_KEY "SCC_Aux_Path"
#define SCC_STATUS_FILE "MSSCCPRJ.SCC"
#define SCC_KEY "SCC"
#define SCC_FILE_SIGNATURE "A source code control file"

/* ---- Exports ---------------------------------------------------------------------------------------- */

/* Housekeeping. */
SCC_EXPORT LONG SccGetVersion(void);
SCC_EXPORT SCCRTN SccInitialize(LPVOID* ppvContext, HWND hWnd, LPCSTR lpCallerName, LPSTR lpSccName,
                                LPLONG lpSccCaps, LPSTR lpAuxPathLabel, LPLONG pnCheckoutCommentLen,
                                LPLONG pnCommentLen);
SCC_EXPORT SCCRTN SccUninitialize(LPVOID pvContext);
SCC_EXPORT SCCRTN SccOpenProject(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPCSTR lpProjName,
                                 LPCSTR lpLocalProjPath, LPSTR lpAuxProjPath, LPCSTR lpComment,
                                 LPTEXTOUTPROC lpTextOutProc, LONG dwFlags);
SCC_EXPORT SCCRTN SccCloseProject(LPVOID pvContext);
SCC_EXPORT SCCRTN SccGetCommandOptions(LPVOID pvContext, HWND hWnd, LONG iCommand, LPCMDOPTS* ppvOptions);
SCC_EXPORT SCCRTN SccSetOption(LPVOID pvContext, LONG nOption, LONG dwVal);

/* Core operations. SccCheckin takes LPSTR* as its page publishes it; the other name lists are LPCSTR*. */
SCC_EXPORT SCCRTN SccAdd(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LPCSTR lpComment,
                         LONG* pfOptions, LPCMDOPTS pvOptions);
SCC_EXPORT SCCRTN SccAddFromScc(LPVOID pvContext, HWND hWnd, LPLONG pnFiles, LPCSTR** lplpFileNames);
SCC_EXPORT SCCRTN SccCheckin(LPVOID pvContext, HWND hWnd, LONG nFiles, LPSTR* lpFileNames, LPCSTR lpComment,
                             LONG fOptions, LPCMDOPTS pvOptions);
SCC_EXPORT SCCRTN SccCheckout(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LPCSTR lpComment,
                              LONG fOptions, LPCMDOPTS pvOptions);
SCC_EXPORT SCCRTN SccUncheckout(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LONG fOptions,
                                LPCMDOPTS pvOptions);
SCC_EXPORT SCCRTN SccDiff(LPVOID pvContext, HWND hWnd, LPCSTR lpFileName, LONG fOptions, LPCMDOPTS pvOptions);
SCC_EXPORT SCCRTN SccGet(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LONG fOptions,
                         LPCMDOPTS pvOptions);
SCC_EXPORT SCCRTN SccGetEvents(LPVOID pvContext, LPSTR lpFileName, LPLONG lpStatus, LPLONG pnEventsRemaining);
SCC_EXPORT SCCRTN SccGetProjPath(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPSTR lpProjName,
                                 LPSTR lpLocalPath, LPSTR lpAuxProjPath, BOOL bAllowChangePath, LPBOOL pbNew);
SCC_EXPORT SCCRTN SccHistory(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LONG fOptions,
                             LPCMDOPTS pvOptions);
SCC_EXPORT SCCRTN SccPopulateList(LPVOID pvContext, LONG nCommand, LONG nFiles, LPCSTR* lpFileNames,
                                  POPLISTFUNC pfnPopulate, LPVOID pvCallerData, LPLONG lpStatus,
                                  LONG fOptions);
SCC_EXPORT SCCRTN SccProperties(LPVOID pvContext, HWND hWnd, LPCSTR lpFileName);
SCC_EXPORT SCCRTN SccQueryInfo(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, LPLONG lpStatus);
SCC_EXPORT SCCRTN SccRemove(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LPCSTR lpComment,
                            LONG fOptions, LPCMDOPTS pvOptions);
SCC_EXPORT SCCRTN SccRename(LPVOID pvContext, HWND hWnd, LPCSTR lpFileName, LPCSTR lpNewName);
SCC_EXPORT SCCRTN SccRunScc(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames);

/* Added in 1.2. */
SCC_EXPORT SCCRTN SccBeginBatch(void);
SCC_EXPORT SCCRTN SccEndBatch(void);
SCC_EXPORT SCCRTN SccCreateSubProject(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPCSTR lpParentProjPath,
                                      LPCSTR lpSubProjName, LPSTR lpAuxProjPath, LPSTR lpSubProjPath);
SCC_EXPORT SCCRTN SccDirDiff(LPVOID pvContext, HWND hWnd, LPCSTR lpDirName, LONG dwFlags,
                             LPCMDOPTS pvOptions);
SCC_EXPORT SCCRTN SccDirQueryInfo(LPVOID pvContext, LONG nDirs, LPCSTR* lpDirNames, LPLONG lpStatus);
SCC_EXPORT SCCRTN SccGetParentProjectPath(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPCSTR lpProjPath,
                                          LPSTR lpAuxProjPath, LPSTR lpParentProjPath);
SCC_EXPORT SCCRTN SccIsMultiCheckoutEnabled(LPVOID pvContext, LPBOOL pbMultiCheckout);
SCC_EXPORT SCCRTN SccWillCreateSccFile(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, LPBOOL pbSccFiles);

/* Added in 1.3. */
SCC_EXPORT SCCRTN SccAddFilesFromSCC(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPSTR lpAuxProjPath,
                                     LONG cFiles, LPCSTR* lpFilePaths, LPCSTR lpDestination, LPCSTR lpComment,
                                     LPBOOL pbResults);
SCC_EXPORT SCCRTN SccBackgroundGet(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, LONG dwFlags,
                                   LONG dwBackgroundOperationID);
SCC_EXPORT SCCRTN SccEnumChangedFiles(LPVOID pvContext, HWND hWnd, LONG cFiles, LPCSTR* lpFileNames,
                                      LONG* plIsFileDifferent);
SCC_EXPORT SCCRTN SccGetExtendedCapabilities(LPVOID pvContext, LONG lSccExCap, LPBOOL pbSupported);
SCC_EXPORT SCCRTN SccGetUserOption(LPVOID pvContext, LONG nOption, LPLONG lpVal);
SCC_EXPORT SCCRTN SccPopulateDirList(LPVOID pvContext, LONG nDirs, LPCSTR* lpDirPaths,
                                     POPDIRLISTFUNC pfnPopulate, LPVOID pvCallerData, LONG fOptions);
SCC_EXPORT SCCRTN SccQueryChanges(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames,
                                  QUERYCHANGESFUNC pfnCallback, LPVOID pvCallerData);

/* This system's own: the status query with the extended status text per file, and the removal of folders
 * that SCC_EXCAP_REMOVE_DIR announces. */
SCC_EXPORT SCCRTN SccQueryInfoEx(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, LPLONG lpStatus,
                                 QUERYINFOEXFUNC pfnCallback, LPVOID pvCallerData);
SCC_EXPORT SCCRTN SccRemoveDir(LPVOID pvContext, HWND hWnd, LONG nDirs, LPCSTR* lpDirNames, LPCSTR lpComment,
                               LONG fOptions, LPCMDOPTS pvOptions);

/* The provider's options sheet without a project (the provider exports it; the forwarder does not). */
SCC_EXPORT void PSccProperties(void);

/* Test mode. TestSetTestMode writes the version text "SVN 1.3" (8 bytes with its zero) into lpVersion and
 * answers 1. TestSetOptions applies, for i below nCount, operation pnOperations[i] (0 set, 1 erase,
 * 2 append, 3 remove) to the in-memory setting lpPaths[i] with lpValues[i]; 1, or 0 at an unknown
 * operation. TestClearGlobSettings empties the process-wide tables; 1. */
#define TEST_VERSION_TEXT_SIZE 8
SCC_EXPORT int TestSetTestMode(LPSTR lpVersion);
SCC_EXPORT int TestSetOptions(int nCount, LPCSTR* lpPaths, LPCSTR* lpValues, const int* pnOperations);
SCC_EXPORT int TestClearGlobSettings(void);

#ifdef __cplusplus
}
#endif

#endif /* ZARNIK_SCC_SCC_H */
