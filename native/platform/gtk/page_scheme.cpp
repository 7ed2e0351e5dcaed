/*
 * Serves the web view's requests for a custom URI scheme from files that the platform's client
 * looks up by the full request URI. Registration gives WebKit the callback and a plain pointer to
 * the platform, which comes back as the callback's data. Each request is finished before the
 * callback returns, either with a not-found error or with a response that streams the file's body.
 */
#include <string>

#include "gtk_platform.h"

namespace qm::gtk {

namespace {

void answer_page_file(WebKitURISchemeRequest* request, gpointer data) {
    auto& platform = *static_cast<GtkPlatform*>(data);
    std::optional<ServedFile> file =
        platform.client().on_page_file(webkit_uri_scheme_request_get_uri(request));
    // The request keeps its own copy of the error, so the local one is freed on return.
    if (!file) {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    // The stream reads the body in place; the bytes object frees it when WebKit is done.
    auto* body = new std::string(std::move(file->body));
    // The explicit size lets a body contain NUL bytes. The stream holds its own reference, so
    // dropping this one on return does not free the body early.
    GBytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
        body));
    auto stream =
        GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_content_type(response.get(), file->content_type.c_str());
    // An empty policy leaves the header out altogether.
    if (!file->content_security_policy.empty()) {
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    file->content_security_policy.c_str());
        webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them over
    }
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, const std::string& scheme,
                          GtkPlatform& platform) {
    // No destroy notify is given because the context does not own the platform, which must outlive
    // any request made through the scheme.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_page_file, &platform,
                                           nullptr);
    // Secure and CORS-enabled so module scripts and fetches work; registering it as local would
    // stop module scripts from loading.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace qm::gtk
