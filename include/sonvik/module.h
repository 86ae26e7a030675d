/*
 * module.h: the host's manual of the Sonvik module.
 *
 * A host loads libsonvik.so (dlopen), looks up the one exported function QVADModuleQueryInterface
 * and asks it by name for a record of functions: "siggen" makes fingerprints, "workorder" attaches
 * texts to a siggen session, "QVADModuleInterface" gives the bare head. Every later call goes
 * through the function pointers of these records. This header is plain C and compiles as C and
 * as C++; it is all a host needs besides time_stamp.h.
 *
 * A typical request, all on one thread of the host:
 *
 *   const SiggenInterface* siggen = (const SiggenInterface*)QVADModuleQueryInterface("siggen");
 *   CSiggenSession* session = NULL;
 *   SiggenStatus status;
 *   siggen->Create(2, 44100, 16, "", &session, &status);        both outputs
 *   siggen->Write(session, pcm, byteCount, &status);            any number of times
 *   siggen->Write(session, NULL, 0, &status);                   finishes: SiggenFinished
 *   siggen->GetResultSize(session, &size, &status);
 *   siggen->GetResult(session, buffer, size, &status);          the XML document
 *   siggen->Destroy(&session, &status);
 *
 * Threads: the module starts no thread and takes no lock on behalf of a session. Different
 * sessions may be used on different threads at the same time; one session (and the work order
 * attached to it) must be used by one thread at a time. The query function and the records it
 * returns may be used from any thread.
 *
 * Ownership: the module owns every session and work order it makes until the host destroys them;
 * the host owns its status records, PCM buffers and result buffers. No call keeps a pointer that
 * the host passed in beyond its return, except that a session refers to its work order (see
 * WorkorderInterface.Create).
 */
#ifndef SONVIK_MODULE_H
#define SONVIK_MODULE_H

#include <stdint.h>

#if defined(__GNUC__)
#define SONVIK_EXPORT __attribute__((visibility("default")))
#else
#define SONVIK_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Handles ---------------------------------------------------------------------------------
 * Opaque to the host: made by the module, passed back to it, never looked into. */

/** One fingerprinting request: made by SiggenInterface.Create, freed by SiggenInterface.Destroy. */
typedef struct CSiggenSession CSiggenSession;

/** Four texts attached to a session: made by WorkorderInterface.Create, freed by its Destroy. */
typedef struct Workorder Workorder;

/* ---- Status record and result codes ------------------------------------------------------- */

#define SIGGEN_STATUS_TEXT_SIZE 256

/** Filled by the siggen calls that take it; owned by the host. A null pointer is allowed and then
 *  nothing is stored. */
typedef struct SiggenStatus {
  uint32_t code;                      /**< the host result code that the call also returns */
  uint32_t subcode;                   /**< the generator's own code behind it, or 0 */
  char text[SIGGEN_STATUS_TEXT_SIZE]; /**< NUL-terminated; the module always leaves it empty */
} SiggenStatus;

/** Host result codes, returned by the siggen calls and stored in SiggenStatus.code. */
enum SiggenResult {
  SiggenOk = 0,           /**< success */
  SiggenFinished = 1,     /**< the finishing Write completed */
  SiggenNoResult = 2,     /**< an output that was asked for has no data */
  SiggenAudioRefused = 3, /**< the audio format was refused (see Write) */
  SiggenBadArgument = 7,  /**< a null handle or pointer, or a result buffer too small */
  SiggenFailed = 8,       /**< any other failure; the subcode says which */
  SiggenNoMemory = 10     /**< memory ran out; nothing leaked (after a Write, see there) */
};

/** Generator codes that reach SiggenStatus.subcode. */
enum SiggenSubcode {
  SiggenSubcodeNone = 0,
  SiggenSubcodeFormatRefused = 1, /**< channels, rate or sample size not supported */
  SiggenSubcodeNotStarted = 2,    /**< the stream is finished, or no audio reached the chroma */
  SiggenSubcodeNoMemory = 10      /**< memory ran out inside the generator */
};

/* ---- The common head ------------------------------------------------------------------------
 * The first member of every record. Its values never change while the module is loaded. */

/** Values of ModuleInterfaceHeader.kind. */
enum ModuleInterfaceKind {
  ModuleInterfaceBase = 0,
  ModuleInterfaceSiggen = 1,
  ModuleInterfaceWorkorder = 2
};

typedef struct ModuleInterfaceHeader {
  uint32_t reserved0;    /**< 0 */
  const char* moduleId;  /**< "baseModuleID", "KestromQD7ModuleID" or "workorderModuleID" */
  uint32_t firstNumber;  /**< 1 */
  uint32_t secondNumber; /**< 128 */
  uint32_t reserved1;    /**< 0 */
  /** Ignores its argument and returns 1. The module needs no initialisation call. */
  uint32_t (*ProcA)(uint32_t unused);
  /** Returns 1. The module needs no shutdown call. */
  uint32_t (*ProcB)(void);
  uint32_t kind; /**< a ModuleInterfaceKind */
} ModuleInterfaceHeader;

/** The base record ("QVADModuleInterface"): the head alone. */
typedef struct BaseInterface {
  ModuleInterfaceHeader header;
} BaseInterface;

/* ---- The siggen record ("siggen") ----------------------------------------------------------- */

typedef struct SiggenInterface {
  ModuleInterfaceHeader header; /**< kind ModuleInterfaceSiggen */
  uint32_t recordSize;          /**< sizeof(SiggenInterface) */
  uint32_t thirdNumber;         /**< 2 */

  /** Makes a session and stores it in *handle (null on failure).
   *  channels, sampleRate and bitsPerSample describe the PCM of every later Write; they are
   *  checked by the first Write with audio, not here. Accepted: 1 or 2 channels; 8 bits (unsigned)
   *  or 16 bits (signed little-endian) per sample; 6000, 8000, 11025, 16000, 22050, 24000, 32000,
   *  44100, 48000 or 96000 Hz. options selects the outputs by substring, case-sensitive: "fp" the
   *  fingerprint, "ch" the chroma; null, empty, or neither selects both. options is read only
   *  during the call.
   *  Returns SiggenOk, SiggenBadArgument (null handle pointer) or SiggenNoMemory. */
  uint32_t (*Create)(uint32_t channels, uint32_t sampleRate, uint32_t bitsPerSample,
                     const char* options, CSiggenSession** handle, SiggenStatus* status);

  /** Frees the session and sets *handle to null; the session's work order is not touched.
   *  Returns SiggenOk and clears the status, or SiggenBadArgument with the status untouched when
   *  handle or *handle is null. */
  uint32_t (*Destroy)(CSiggenSession** handle, SiggenStatus* status);

  /** Return static texts that live as long as the module is loaded: "Sonvik", "Kestrom ZEPAGen"
   *  and "1.0". Any thread, any time. */
  const char* (*GetName)(void);
  const char* (*GetDescription)(void);
  const char* (*GetVersion)(void);

  /** Feeds byteCount bytes of interleaved PCM; the bytes of a trailing partial frame are dropped.
   *  pcm is read only during the call. Returns SiggenOk, SiggenAudioRefused (the format given to
   *  Create is not accepted; nothing of the buffer is used), SiggenFailed (after a finish that
   *  ended the fingerprint; a chroma-only session goes on taking audio), SiggenBadArgument (null
   *  handle, or null pcm with a non-zero count) or SiggenNoMemory. A Write that gives
   *  SiggenNoMemory has lost some of its audio, so the result could no longer be whole: every
   *  later Write of the session gives SiggenNoMemory without using its audio (SiggenFailed once a
   *  finish ended the fingerprint), the finishing Write gives SiggenNoMemory, and GetResultSize
   *  then gives SiggenNoResult. Writing the same buffer again does not mend it; make a new session
   *  for the audio. Any other failed Write changes nothing and leaves the session usable.
   *
   *  With pcm null and byteCount 0 it finishes the stream instead and returns SiggenFinished:
   *  the fingerprint is compressed and the chroma data built from the audio so far. With both
   *  outputs the chroma step's code is the one reported, but a shortage of memory in either step
   *  is always reported. Finishing before any audio reached the chroma gives SiggenFailed with
   *  subcode SiggenSubcodeNotStarted. */
  uint32_t (*Write)(CSiggenSession* handle, const uint8_t* pcm, uint32_t byteCount,
                    SiggenStatus* status);

  /** Builds the XML document on its first call (once per session; later Writes or work-order
   *  texts no longer change it) and stores its size in bytes, the terminating NUL included.
   *  Returns SiggenOk, SiggenNoResult (an output that was asked for has no data),
   *  SiggenBadArgument (null handle or size) or SiggenNoMemory (a later call tries again). */
  uint32_t (*GetResultSize)(CSiggenSession* handle, uint32_t* size, SiggenStatus* status);

  /** Builds the document like GetResultSize and copies it, NUL included, into buffer when
   *  bufferSize is at least its size. Returns the codes of GetResultSize, and SiggenBadArgument
   *  (nothing copied) for a null buffer or one that is too small. */
  uint32_t (*GetResult)(CSiggenSession* handle, char* buffer, uint32_t bufferSize,
                        SiggenStatus* status);

  void* reserved0; /**< null */
  void* reserved1; /**< null */
} SiggenInterface;

/* ---- The workorder record ("workorder") ------------------------------------------------------
 * Its calls return 0 on success and -1 on failure (a null pointer, or no memory) and change
 * nothing when they fail. They take no status record. */

typedef struct WorkorderInterface {
  ModuleInterfaceHeader header; /**< kind ModuleInterfaceWorkorder */
  uint32_t recordSize;          /**< sizeof(WorkorderInterface) */
  uint32_t thirdNumber;         /**< 0 */

  uint32_t (*GetValueA)(void); /**< returns 200 */
  uint32_t (*GetValueB)(void); /**< returns 1 */

  /** Makes a work order with four unset texts, stores it in *out (null on failure) and attaches
   *  it to session, replacing any earlier one (which stays the host's to destroy). The session
   *  reads text 2, the work-order id, when it builds its result: keep the work order alive until
   *  the first GetResultSize or GetResult of that session, or until the session is destroyed. */
  int32_t (*Create)(Workorder** out, CSiggenSession* session);

  /** Frees the work order and its texts. Detach it first by building the result or destroying
   *  the session (see Create). */
  int32_t (*Destroy)(Workorder* order);

  /** Replaces each text whose argument is neither null nor empty by a copy of it; a null or empty
   *  argument leaves that text as it was. The arguments are read only during the call.
   *  The result carries text 2 as XML text in UTF-8: a parser reads it back as it was set, but for
   *  each byte that cannot stand there (of a control character other than tab, line feed and
   *  carriage return, of U+FFFE or U+FFFF, or not part of a UTF-8 character), which reads as
   *  U+FFFD. */
  int32_t (*Set)(Workorder* order, const char* text0, const char* text1, const char* text2,
                 const char* text3);

  uint32_t (*ReservedA)(uint32_t unused0, uint32_t unused1); /**< returns 0 */
  uint32_t (*ReservedB)(uint32_t unused0, uint32_t unused1); /**< returns 0 */

  /** Return texts 2 (the work-order id), 0, 1 and 3, or null when unset or for a null order.
   *  The texts stay owned by the work order and live until the next Set of that text or its
   *  Destroy. */
  const char* (*GetId)(Workorder* order);
  const char* (*GetField0)(Workorder* order);
  const char* (*GetField1)(Workorder* order);
  const char* (*GetField3)(Workorder* order);
} WorkorderInterface;

/* ---- The exported function ------------------------------------------------------------------ */

/** Returns the record named by name, compared without regard to case: "QVADModuleInterface"
 *  (a BaseInterface), "siggen" (a SiggenInterface) or "workorder" (a WorkorderInterface); null for
 *  any other name and for null. Cast by the head's kind. The record is the same on every call,
 *  lives as long as the module is loaded, must not be written to and is never freed. Any thread. */
SONVIK_EXPORT const ModuleInterfaceHeader* QVADModuleQueryInterface(const char* name);

/** The type of QVADModuleQueryInterface, for a host that finds it with dlsym. */
typedef const ModuleInterfaceHeader* (*QVADModuleQueryInterfaceFn)(const char* name);

#ifdef __cplusplus
}
#endif

#endif /* SONVIK_MODULE_H */
