#pragma once
/* The exported functions of QUILLET32, bound by name (dlopen/dlsym). Texts and paths are
   CP932; a device handle is a quillet::Device of the C++ interface (quillet.h). */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QuillotDevice* QuillotDC;
typedef struct QuillotMetaFile* QuillotMF;

#define QUILLOT_EXPORT __attribute__((visibility("default")))

/* Drawing: -1 when the drawing ran to its end (also when cancelled), 0 when it failed. */
QUILLOT_EXPORT int DrawPlot(QuillotDC reference, QuillotDC target, const char* path, int pageCount,
                            const int16_t* pages, float offsetX, float offsetY, float scale, float textScale);
QUILLOT_EXPORT int PrintPlot(QuillotDC device, const char* path, int pageCount, const int16_t* pages,
                             float offsetX, float offsetY, float scale, float textScale);
/* One page (0 = the first) as an SVG metafile, written to metaPath unless it is null;
   null on failure. */
QUILLOT_EXPORT QuillotMF Quillot2MetaFile(const char* metaPath, const char* path, int page, float scale,
                                          float textScale);
QUILLOT_EXPORT const char* QuillotMetaFileBits(QuillotMF metafile, size_t* size);
QUILLOT_EXPORT void QuillotDeleteMetaFile(QuillotMF metafile);

QUILLOT_EXPORT int16_t QuillotStatus(void);
QUILLOT_EXPORT void QuillotCancel(void);
QUILLOT_EXPORT void GetPlotMaxXY(double* width, double* height);

/* The drawing starts and ends its documents itself; these do nothing. */
QUILLOT_EXPORT int hDC_StartDoc(QuillotDC device, const char* title);
QUILLOT_EXPORT int hDC_EndDoc(QuillotDC device);
QUILLOT_EXPORT int RetCtrlWindows(void);

/* Printing routines for a host that prints on its own. */
QUILLOT_EXPORT QuillotDC GetPrinterDC(void);
QUILLOT_EXPORT void DeleteDC(QuillotDC device);
/* A 256-byte buffer (freed with free()) with the default printer's name, or null. */
QUILLOT_EXPORT char* GetDefaultPrinter(char** place);
/* Printer names in one block freed with free(): the count, 0 when there are none. */
QUILLOT_EXPORT int EnumerateAllPrinters(uint32_t flags, const char* server, uint32_t level, char*** list);
QUILLOT_EXPORT int InitPrinting(QuillotDC device, void* owner, int16_t unused1, int16_t unused2,
                                const char* documentName);
QUILLOT_EXPORT int TermPrinting(QuillotDC device);
QUILLOT_EXPORT int AbortProc(QuillotDC device, int error);
QUILLOT_EXPORT int PrintErrMsg(const char* format, ...);

QUILLOT_EXPORT int DebugWindow(QuillotDC device, int lineHeight);
QUILLOT_EXPORT int DebugFrmOut(const char* text);
QUILLOT_EXPORT int DebugMsgBox(const char* text, int style);
QUILLOT_EXPORT int WEP(int);

#ifdef __cplusplus
}
#endif
