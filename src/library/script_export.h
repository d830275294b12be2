#ifndef IMPOSTOS_SCRIPT_EXPORT_H
#define IMPOSTOS_SCRIPT_EXPORT_H
/* Scripted sessions: the plug-in's fourth export, for hosts that drive the
 * editor from a script (erp-host --script). Plain C so any host can call it.
 * Everything runs on the host's user-interface thread, after DBSync. */

#ifdef __cplusplus
extern "C" {
#endif

/* What the host does for the script. Returned texts stay valid until the
 * next call of the same function. */
typedef struct LibScriptHost {
  void *context;
  /* Opens the editor as the host does (Ex_F_Parametros_Imposto_Entrada,
   * modal when `modal` is 1). Returns the error text the host would show,
   * or NULL / "" when there was none. */
  const char *(*open_editor)(void *context, int modal);
  /* Runs a host command: argv[0] is "sql" or "clock", the rest its script
   * words. Stores what it prints in *output (NULL or "" for nothing).
   * Returns NULL / "" when it ran, otherwise why it failed. */
  const char *(*command)(void *context, int argc, const char *const *argv, const char **output);
} LibScriptHost;

/* Runs `script` (UTF-8 text in the script language) against the library's
 * windows and writes the transcript to standard output. Returns 0 when
 * every line ran, 3 when a line failed (the transcript ends with
 * "error: line N: ..."), 1 when the script could not run at all
 * (LibLastError says why). */
typedef int (*LibRunScriptFn)(const char *script, const LibScriptHost *host);

#ifdef __cplusplus
}
#endif

#endif /* IMPOSTOS_SCRIPT_EXPORT_H */
