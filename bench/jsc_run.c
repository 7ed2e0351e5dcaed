/* Runs one script in the JavaScript engine the viewer's web view uses, outside any window, so page
 * code can be timed in that engine from the command line.
 *
 *   qm_jsc_run <script.js> [args...]
 *
 * The script sees: print(text), now() (milliseconds, monotonic, microsecond resolution),
 * cpuNow() (milliseconds of processor time spent by the script's thread, which a busy machine
 * does not inflate; the engine's compiler and collector threads are not counted), readFile(path)
 * (UTF-8 text, throws when unreadable) and scriptArgs (the remaining arguments). Exit status 1 when
 * the script throws. */

#include <glib.h>
#include <jsc/jsc.h>
#include <stdio.h>
#include <time.h>

static void print_text(const char* text) {
    fputs(text ? text : "", stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

static double now_ms(void) {
    return (double)g_get_monotonic_time() / 1000.0;
}

static double thread_cpu_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static char* read_text(const char* path) {
    char* contents = NULL;
    GError* error = NULL;
    if (!g_file_get_contents(path, &contents, NULL, &error)) {
        JSCContext* context = jsc_context_get_current();
        jsc_context_throw(context, error->message);
        g_error_free(error);
        return NULL;
    }
    return contents; /* the engine takes ownership */
}

static void add_function(JSCContext* context, const char* name, GCallback callback, GType result,
                         guint n_args, GType arg) {
    JSCValue* fn =
        n_args == 0 ? jsc_value_new_function(context, name, callback, NULL, NULL, result, 0)
                    : jsc_value_new_function(context, name, callback, NULL, NULL, result, 1, arg);
    jsc_context_set_value(context, name, fn);
    g_object_unref(fn);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <script.js> [args...]\n", argv[0]);
        return 2;
    }
    char* source = NULL;
    gsize length = 0;
    GError* error = NULL;
    if (!g_file_get_contents(argv[1], &source, &length, &error)) {
        fprintf(stderr, "%s\n", error->message);
        g_error_free(error);
        return 2;
    }

    JSCContext* context = jsc_context_new();
    add_function(context, "print", G_CALLBACK(print_text), G_TYPE_NONE, 1, G_TYPE_STRING);
    add_function(context, "now", G_CALLBACK(now_ms), G_TYPE_DOUBLE, 0, G_TYPE_NONE);
    add_function(context, "cpuNow", G_CALLBACK(thread_cpu_ms), G_TYPE_DOUBLE, 0, G_TYPE_NONE);
    add_function(context, "readFile", G_CALLBACK(read_text), G_TYPE_STRING, 1, G_TYPE_STRING);

    JSCValue* args = jsc_value_new_array(context, G_TYPE_NONE);
    for (int i = 2; i < argc; ++i) {
        JSCValue* item = jsc_value_new_string(context, argv[i]);
        JSCValue* ignored =
            jsc_value_object_invoke_method(args, "push", JSC_TYPE_VALUE, item, G_TYPE_NONE);
        g_object_unref(ignored);
        g_object_unref(item);
    }
    jsc_context_set_value(context, "scriptArgs", args);
    g_object_unref(args);

    JSCValue* result =
        jsc_context_evaluate_with_source_uri(context, source, (gssize)length, argv[1], 1);
    int status = 0;
    JSCException* exception = jsc_context_get_exception(context);
    if (exception) {
        char* report = jsc_exception_report(exception);
        fprintf(stderr, "%s\n", report);
        g_free(report);
        status = 1;
    }
    g_object_unref(result);
    g_object_unref(context);
    g_free(source);
    return status;
}
