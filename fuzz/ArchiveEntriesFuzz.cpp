// Update archives made of the entries the input describes, so that names,
// kinds and link targets are explored rather than the ZIP format's checksums.
// One entry a line: a kind letter (f file, x executable, d folder, l link),
// the name, then after a tab the content or the link's target.
#include "fuzz/ExtractionCheck.h"
#include "fuzz/FuzzSupport.h"

#include <QFile>
#include <QList>

#include <zip.h>

#include <cstdlib>
#include <deque>
#include <memory>

namespace {

constexpr int max_entries = 16;

struct ArchiveClose {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

// kept holds the contents until the archive is written, which reads them then.
void add_entry(zip_t *archive, const QByteArray &line, std::deque<QByteArray> &kept) {
    if (line.size() < 2)
        return;
    const char kind = line[0];
    const qsizetype tab = line.indexOf('\t');
    const QByteArray name = line.mid(1, tab < 0 ? -1 : tab - 1);
    const QByteArray &content = kept.emplace_back(tab < 0 ? QByteArray() : line.mid(tab + 1));
    zip_int64_t index = -1;
    if (kind == 'd') {
        index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
    } else {
        zip_source_t *source =
            zip_source_buffer(archive, content.constData(), static_cast<zip_uint64_t>(content.size()), 0);
        if (!source)
            return;
        index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return;
        }
    }
    if (index < 0)
        return;
    const mode_t mode = kind == 'd' ? 040755 : kind == 'l' ? 0120777 : kind == 'x' ? 0100755 : 0100644;
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(mode) << 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString path = fuzz::scratch_folder() + "/entries.zip";
    QFile::remove(path);
    const QList<QByteArray> lines = fuzz::bytes(data, size).split('\n');
    std::deque<QByteArray> kept;
    int error = 0;
    std::unique_ptr<zip_t, ArchiveClose> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &error));
    if (!archive)
        std::abort();
    for (qsizetype i = 0; i < lines.size() && i < max_entries; ++i)
        add_entry(archive.get(), lines[i], kept);
    const bool written = zip_close(archive.get()) == 0;
    if (written)
        archive.release();
    if (!written || !QFile::exists(path))
        return 0;
    fuzz::extract_and_check(path);
    return 0;
}
