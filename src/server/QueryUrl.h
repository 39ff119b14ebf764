#pragma once

#include <QString>

struct ServerEndpoint;

namespace QueryUrl {

// Removes blanks (code 32 only) at both ends.
QString TrimBlanks(const QString& text);

// base + script + "?p=" + p + "&u=" + u + "&s=" + s, each value
// percent-encoded as UTF-8 (all but RFC 3986's unreserved characters), so a
// standard server decodes exactly the text that was typed.
QString Build(const ServerEndpoint& endpoint, const QString& script, const QString& p,
              const QString& u, const QString& s);

} // namespace QueryUrl
