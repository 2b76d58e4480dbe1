#pragma once

#include <vector>

#include "stream_version_test_support.h"
#include "stream/stream_tags.h"

// Version rows whose reader must stop exactly at the end of the row's bytes: each row is
// followed by a closing marker (an empty NULL frame) that the reader must find next. A
// reader that takes too few bytes meets the row's own data instead of the marker, and
// one that takes too many reads past the end; both raise the stream's error.
namespace exact_rows_test {

template <class T, std::size_t N>
void expectVersionRows(stream_version_test::StreamForm<T> form, const stream_version_test::VersionRow<T> (&rows)[N])
{
    const auto read = form.read;
    form.read = [read](InStream& in, T& value) {
        read(in, value);
        in.openTag(StreamTag::Null);
        in.closeTag(StreamTag::Null);
    };
    std::vector<stream_version_test::VersionRow<T>> ended(std::begin(rows), std::end(rows));
    for (auto& row : ended)
        row.bytes.append(QByteArray::fromHex("0012"));
    for (const auto& row : ended) {
        SCOPED_TRACE(std::string(row.what) + " (version " + std::to_string(row.version) + ")");
        try {
            row.check(stream_version_test::readVersion(form, row.bytes, row.version));
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the reader did not end at the row's end: " << error.what();
        }
    }
}

} // namespace exact_rows_test
