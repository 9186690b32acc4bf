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
/* The drawing state the interpreter's steps work on. */
typedef struct QuillotPageST QuillotPageST;

/* Paper of a reference device in millimetres: offsets of the printable area from the
   paper's left and top edge, margins to its right and bottom edge. */
typedef struct QuillotPaper {
    int32_t landscape;
    double width, height;
    double leftOffset, topOffset, rightMargin, bottomMargin;
} QuillotPaper;

#define QUILLOT_EXPORT __attribute__((visibility("default")))

/* ---- The library's interface, every export a host of QUILLET32 may bind. ---- */

/* Drawing: -1 when the drawing ran to its end (also when cancelled), 0 when it failed. */
QUILLOT_EXPORT int DrawPlot(QuillotDC reference, QuillotDC target, const char* path, int pageCount,
                            const int16_t* pages, float offsetX, float offsetY, float scale, float textScale);
QUILLOT_EXPORT int PrintPlot(QuillotDC device, const char* path, int pageCount, const int16_t* pages,
                             float offsetX, float offsetY, float scale, float textScale);
/* One page (0 = the first) as an SVG metafile, written to metaPath unless it is null;
   null on failure. */
QUILLOT_EXPORT QuillotMF Quillot2MetaFile(const char* metaPath, const char* path, int page, float scale,
                                          float textScale);

QUILLOT_EXPORT int16_t QuillotStatus(void);
QUILLOT_EXPORT void QuillotCancel(void);
QUILLOT_EXPORT void GetPlotMaxXY(double* width, double* height);

/* The drawing starts and ends its documents itself; these do nothing. */
QUILLOT_EXPORT int hDC_StartDoc(QuillotDC device, const char* title);
QUILLOT_EXPORT int hDC_EndDoc(QuillotDC device);
QUILLOT_EXPORT int RetCtrlWindows(void);

/* The interpreter's steps, which DrawPlot runs in this order. PlotProc is DrawPlot without
   keeping the target's mapping. A host running the steps itself takes the state from
   QuillotPageState, sets it up with QuillotDataInit (1 done, 0 failed) and reads with
   GetPlotData (1 a command read, 0 the end of the file); the steps that draw need the
   target's painter active, and those without a further argument act on the command just
   read. */
QUILLOT_EXPORT int PlotProc(QuillotDC reference, QuillotDC target, const char* path, int pageCount,
                            const int16_t* pages, float offsetX, float offsetY, float scale, float textScale);
QUILLOT_EXPORT int QuillotDataInit(QuillotPageST* state, QuillotDC reference, QuillotDC target, const char* path);
QUILLOT_EXPORT void CreatePageST(QuillotPageST* state, QuillotDC target);
QUILLOT_EXPORT void OriginalScale(QuillotPageST* state);
QUILLOT_EXPORT void ResetDefaultScale(QuillotPageST* state);
QUILLOT_EXPORT void SetDefaultPen(QuillotPageST* state);
QUILLOT_EXPORT void SetDefaultText(QuillotPageST* state);
QUILLOT_EXPORT void SetDefaultHatch(QuillotPageST* state);
QUILLOT_EXPORT void SetDefaultScale(QuillotPageST* state);
/* Do nothing. */
QUILLOT_EXPORT void ResetDefaultPen(QuillotPageST* state);
QUILLOT_EXPORT void ResetDefaultText(QuillotPageST* state);
QUILLOT_EXPORT void ResetDefaultHatch(QuillotPageST* state);
QUILLOT_EXPORT int GetPlotData(QuillotPageST* state);
QUILLOT_EXPORT int ReadFile1Command(QuillotPageST* state);
/* The command of a line: the index of its code (CL 0, NP 1, PL 2, SN 3, SY 4, KA 5, PO 6,
   PT 7, PW 8, PY 9, HT 10, CH 11, EL 12, AR 13, PE 14, FM 15), -1 for none. */
QUILLOT_EXPORT int PlotCommandRecognize(const char* line);
/* A field of a line, columns from 1. */
QUILLOT_EXPORT double ctof(const char* line, int column, int width);
QUILLOT_EXPORT uint8_t ctoBYTE(const char* line, int column, int width);
QUILLOT_EXPORT int16_t ctoSHORT(const char* line, int column, int width);
/* 1 when the command read is on a selected page; 0 when it is not, -1 when not and the
   drawing ends there (past the last listed page). */
QUILLOT_EXPORT int PrintEnablePageCheck(QuillotPageST* state, int pageCount, const int16_t* pages);
QUILLOT_EXPORT void ChangePen(QuillotPageST* state);       /* NP */
QUILLOT_EXPORT void SetUserPenColor(QuillotPageST* state); /* CL */
QUILLOT_EXPORT void SetPenStyle(QuillotPageST* state);     /* PT */
QUILLOT_EXPORT void SetPenWidth(QuillotPageST* state);     /* PW */
QUILLOT_EXPORT void ChangeFont(QuillotPageST* state);      /* SN */
QUILLOT_EXPORT void FontToPrinter(QuillotPageST* state);   /* SY, KA */
QUILLOT_EXPORT void ChangeHatch(QuillotPageST* state);     /* HT */
/* 1 when the fill makes a brush in the colour of the pen the PO header names. */
QUILLOT_EXPORT int HatchPatternMake(QuillotPageST* state);
QUILLOT_EXPORT void DrawPolygon(QuillotPageST* state);  /* PO */
QUILLOT_EXPORT void DrawPolyline(QuillotPageST* state); /* PY */
/* Append the PL command's point to the line buffer. */
QUILLOT_EXPORT void SetPlotDataPrinter(QuillotPageST* state);
QUILLOT_EXPORT void SetPlotDataRepeat(QuillotPageST* state);
/* Draws the first `count` points of the line buffer and empties it. */
QUILLOT_EXPORT void PlotAllPLData2hDC(QuillotPageST* state, int count);
/* The device point (x, y) becomes the target's lower-left corner. */
QUILLOT_EXPORT void ChangeScale(QuillotPageST* state, int x, int y);
QUILLOT_EXPORT void DrawPaper(QuillotDC target, const QuillotPaper* paper, double scale);
QUILLOT_EXPORT void GetPrinterPaperSizeXY(QuillotDC device, QuillotPaper* paper);

/* Printing routines for a host that prints on its own. `owner` and `window` are QWidget. */
QUILLOT_EXPORT QuillotDC GetPrinterDC(void);
/* A 256-byte buffer (freed with free()) with the default printer's name, or null. */
QUILLOT_EXPORT char* GetDefaultPrinter(char** place);
/* Printer names in one block freed with free(): the count, 0 when there are none. */
QUILLOT_EXPORT int EnumerateAllPrinters(uint32_t flags, const char* server, uint32_t level, char*** list);
/* The system print dialog: non-zero when the user chose to print. The chosen printer's
   device goes to *record; deviceMode (148 bytes) gets its name (at most 31 bytes and a 0)
   and at byte 44 its orientation as a 16-bit 1 portrait or 2 landscape; deviceNames
   (8 bytes) gets at byte 6 a 16-bit 1 when it is the default printer. */
QUILLOT_EXPORT int PrintDialogBox(QuillotDC* record, void* deviceMode, void* deviceNames);
QUILLOT_EXPORT int InitPrinting(QuillotDC device, void* owner, int16_t unused1, int16_t unused2,
                                const char* documentName);
QUILLOT_EXPORT int TermPrinting(QuillotDC device);
QUILLOT_EXPORT int AbortProc(QuillotDC device, int error);
/* Procedure of the progress dialog (quillet::PrintingDialog): creation (0x0110) takes its
   close button, a command (0x0111, its button) cancels the job. 1 when handled. */
QUILLOT_EXPORT intptr_t PrintDlgProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
QUILLOT_EXPORT int PrintErrMsg(const char* format, ...);

QUILLOT_EXPORT int DebugWindow(QuillotDC device, int lineHeight);
QUILLOT_EXPORT int DebugFrmOut(const char* text);
QUILLOT_EXPORT int DebugMsgBox(const char* text, int style);
QUILLOT_EXPORT int WEP(int);

/* ---- This library's own: a handle here is an object that the host releases with the
   library's call, and the steps' state has no layout a host could allocate. ---- */
QUILLOT_EXPORT void DeleteDC(QuillotDC device);
QUILLOT_EXPORT const char* QuillotMetaFileBits(QuillotMF metafile, size_t* size);
QUILLOT_EXPORT void QuillotDeleteMetaFile(QuillotMF metafile);
/* The library's one drawing state for the steps (DrawPlot keeps its own), with the
   placement of the drawing that QuillotDataInit reads it with. */
QUILLOT_EXPORT QuillotPageST* QuillotPageState(float offsetX, float offsetY, float scale, float textScale);
/* The type of the command just read, as PlotCommandRecognize gives it. */
QUILLOT_EXPORT int QuillotCommandType(QuillotPageST* state);

#ifdef __cplusplus
}
#endif
