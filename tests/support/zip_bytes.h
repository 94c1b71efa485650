/*
 * Builds whole ZIP archives in memory, along with two ready-made office packages made from them.
 * Entries are walked once: each pass appends a local header, name and content to the output and,
 * in step with it, a matching record to a separate directory buffer. That buffer can join the
 * output after the last entry, because the format puts it behind the contents and has the end
 * record point back to it. Numbers go through one little-endian writer, and the office builders
 * supply just a list of names and XML parts.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A ZIP archive of the given entries (name, content), stored without
// compression, as office suites and archivers read it: local headers, the
// central directory and its end record, each entry with its CRC-32.
namespace ZipBytes {

// Works bit by bit without a table, starting from all ones and inverting at the end, as ZIP
// readers expect. Empty content therefore gives 0, and the nine characters 123456789 give
// 0xcbf43926.
inline quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        // The cast matters where char is signed: a byte such as 0x80 would otherwise widen to
        // 0xffffff80 and disturb the upper 24 bits.
        crc ^= quint8(byte);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is mixed in just when the bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lowest byte first: put(out, 0x1234, 2) appends 34 then 12. Bits beyond the width are dropped,
// and the width must stay at 4 or less, as a shift by 32 is undefined.
inline void put(QByteArray& out, quint32 value, int width)
{
    for (int i = 0; i < width; ++i) out.append(char((value >> (8 * i)) & 0xff));
}

inline QByteArray stored(const QList<QPair<QString, QByteArray>>& entries)
{
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, content] : entries) {
        const QByteArray fileName = name.toUtf8();
        // Read before the header is appended, so that it marks where this entry starts; the
        // directory record repeats it below.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(content);
        out.append("PK\x03\x04", 4);
        put(out, 20, 2);  // version needed
        put(out, 0, 2);   // flags
        put(out, 0, 2);   // stored
        put(out, 0, 4);   // time and date
        put(out, crc, 4);
        // Compressed and plain size, equal because nothing is compressed.
        put(out, quint32(content.size()), 4);
        put(out, quint32(content.size()), 4);
        // Counted in UTF-8 bytes, not characters: an accented letter can take two.
        put(out, quint32(fileName.size()), 2);
        put(out, 0, 2);
        out.append(fileName).append(content);

        directory.append("PK\x01\x02", 4);
        put(directory, 20, 2);  // made by
        put(directory, 20, 2);  // version needed
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, crc, 4);
        put(directory, quint32(content.size()), 4);
        put(directory, quint32(content.size()), 4);
        put(directory, quint32(fileName.size()), 2);
        put(directory, 0, 2);  // extra
        put(directory, 0, 2);  // comment
        put(directory, 0, 2);  // disk
        put(directory, 0, 2);  // internal attributes
        put(directory, 0, 4);  // external attributes
        put(directory, offset, 4);
        directory.append(fileName);
    }
    // Taken before the directory is appended. One entry "a" holding "hi" ends at 30 + 1 + 2 = 33,
    // its directory takes 46 + 1 = 47 bytes, and the end record adds 22, for 102 in all.
    const quint32 directoryOffset = quint32(out.size());
    out.append(directory);
    out.append("PK\x05\x06", 4);
    put(out, 0, 2);
    put(out, 0, 2);
    // Entries on this disk and in total, the same for a single-part archive.
    put(out, quint32(entries.size()), 2);
    put(out, quint32(entries.size()), 2);
    put(out, quint32(directory.size()), 4);
    put(out, directoryOffset, 4);
    put(out, 0, 2);
    return out;
}

// The smallest Word document and Excel workbook: the parts an office suite
// needs to open them.
inline QByteArray wordDocument(const QString& text)
{
    // The text is escaped before it joins the XML, so an ampersand or an angle bracket in it
    // cannot break the markup. The root relationship leads a reader to word/document.xml, so that
    // name must match in all three parts.
    return stored({
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("word/document.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:body><w:p><w:r><w:t>" + text.toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p></w:body></w:document>"},
    });
}

// One empty sheet. Both relationship parts use rId1 without a clash, since an id counts within its
// own part; the r:id in the workbook must match the one in xl/_rels.
inline QByteArray workbook()
{
    return stored({
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "</Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<sheetData/></worksheet>"},
    });
}

}  // namespace ZipBytes
