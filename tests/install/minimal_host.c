/* A minimal host: loads the module, fingerprints raw 16-bit little-endian stereo PCM at 44100 Hz
 * read from standard input, and prints the XML result.
 *
 *   cc -I PREFIX/include minimal_host.c -ldl -o minimal_host
 *   ./minimal_host PREFIX/lib/libsonvik.so < audio.raw
 */
#include <dlfcn.h>
#include <sonvik/module.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: minimal_host MODULE < pcm\n");
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW);
  QVADModuleQueryInterfaceFn query =
      module ? (QVADModuleQueryInterfaceFn)dlsym(module, "QVADModuleQueryInterface") : NULL;
  if (query == NULL) {
    const char* why = dlerror();
    fprintf(stderr, "cannot load %s: %s\n", argv[1], why ? why : "no query function");
    return 1;
  }
  const SiggenInterface* siggen = (const SiggenInterface*)query("siggen");

  CSiggenSession* session = NULL;
  SiggenStatus status;
  if (siggen->Create(2, 44100, 16, "", &session, &status) != SiggenOk) {
    fprintf(stderr, "Create failed with code %u\n", status.code);
    return 1;
  }

  unsigned char pcm[16384];
  size_t got;
  while ((got = fread(pcm, 1, sizeof pcm, stdin)) > 0) {
    if (siggen->Write(session, pcm, (uint32_t)got, &status) != SiggenOk) break;
  }
  uint32_t code = siggen->Write(session, NULL, 0, &status);
  uint32_t size = 0;
  if (code == SiggenFinished) code = siggen->GetResultSize(session, &size, &status);
  char* xml = code == SiggenOk ? malloc(size) : NULL;
  if (code == SiggenOk && xml == NULL) code = SiggenNoMemory;
  if (code == SiggenOk) code = siggen->GetResult(session, xml, size, &status);
  /* The module leaves status.text empty: the codes say why there is no result. */
  if (code == SiggenOk) {
    fputs(xml, stdout);
  } else if (code == SiggenNoResult || status.subcode == SiggenSubcodeNotStarted) {
    fprintf(stderr, "the audio is too short for a result\n");
  } else {
    fprintf(stderr, "no result: code %u, subcode %u\n", code, status.subcode);
  }
  free(xml);
  siggen->Destroy(&session, &status);
  dlclose(module);
  return code == SiggenOk ? 0 : 1;
}
