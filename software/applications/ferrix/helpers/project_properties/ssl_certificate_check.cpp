/*
 * Decides whether a PEM text holds a certificate and a private key that belong together and
 * whether the certificate is in date. checkFile() reads a file within a size limit and passes the
 * bytes to check(), which returns at the first condition that fails; message() words the result
 * for the user. To match the keys, both are exported as DER and taken apart by a small reader, and
 * their public parts are compared. A structure the reader does not expect counts as a mismatch.
 */
#include "helpers/project_properties/ssl_certificate_check.h"

#include <optional>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

namespace ssl_certificate_check_detail {

// One DER element: its tag and its content.
struct Element
{
    uint8_t tag = 0;
    // Excludes the tag and length bytes, so it can be passed to elementsOf() again to go one level
    // deeper.
    QByteArray content;
};

constexpr uint8_t INTEGER = 0x02;
constexpr uint8_t BIT_STRING = 0x03;
constexpr uint8_t OCTET_STRING = 0x04;
// Tags are compared as whole bytes: 0x30 is tag number 16 with the constructed bit 0x20 set.
constexpr uint8_t SEQUENCE = 0x30;
// The explicit [1] of an EC private key, which holds its public point.
constexpr uint8_t EC_PUBLIC_KEY = 0xA1;

// The elements of a DER content, in order; none when the bytes are not well formed.
std::optional<std::vector<Element>> elementsOf(const QByteArray& der)
{
    // Reads one level only: the bytes 02 01 05 30 00 give an INTEGER with content 05 and an empty
    // SEQUENCE. Empty input gives an empty list, not a failure.
    std::vector<Element> elements;
    qsizetype at = 0;
    while (at < der.size()) {
        if (der.size() - at < 2)
            return std::nullopt;
        Element element;
        element.tag = uint8_t(der[at++]);
        qsizetype length = uint8_t(der[at++]);
        // A set high bit means the long form, where the low seven bits count the length bytes that
        // follow: 82 01 0A stands for 266 bytes of content.
        if (length & 0x80) {
            const int bytes = int(length & 0x7F);
            // A count of 0 is the indefinite form, which DER does not allow.
            if (bytes == 0 || bytes > 4 || der.size() - at < bytes)
                return std::nullopt;
            length = 0;
            for (int i = 0; i < bytes; ++i)
                length = (length << 8) | uint8_t(der[at++]);
        }
        // Compared with the bytes left instead of adding the length to the position, so a huge
        // length cannot overflow the sum.
        if (length > der.size() - at)
            return std::nullopt;
        element.content = der.mid(at, length);
        at += length;
        elements.push_back(std::move(element));
    }
    return elements;
}

// The content of the one element a DER text is.
std::optional<Element> soleElement(const QByteArray& der)
{
    auto elements = elementsOf(der);
    // Bytes after the element fail too, as a second element or as a malformed one.
    if (!elements || elements->size() != 1)
        return std::nullopt;
    return elements->front();
}

// The subjectPublicKey bits of a SubjectPublicKeyInfo.
std::optional<QByteArray> publicKeyBits(const QByteArray& subjectPublicKeyInfo)
{
    const auto info = soleElement(subjectPublicKeyInfo);
    if (!info || info->tag != SEQUENCE)
        return std::nullopt;
    const auto parts = elementsOf(info->content);
    if (!parts || parts->size() != 2 || (*parts)[1].tag != BIT_STRING)
        return std::nullopt;
    // Still begins with the byte that counts the unused bits; both comparisons below rely on that.
    return (*parts)[1].content;
}

// A PKCS#8 key wraps the algorithm's own key form in an octet string; the others are that
// form already.
QByteArray innerPrivateKey(const std::vector<Element>& fields)
{
    // Field types tell the forms apart: the second field is a SEQUENCE here, but an INTEGER in a
    // plain RSA key and an OCTET STRING in a plain EC key. Optional fields may follow the third.
    if (fields.size() >= 3 && fields[0].tag == INTEGER && fields[1].tag == SEQUENCE && fields[2].tag == OCTET_STRING)
        return fields[2].content;
    // Empty means that the key is not wrapped.
    return {};
}

// RSA: the modulus and the public exponent of the private key are the certificate's.
bool rsaKeyMatches(const std::vector<Element>& privateFields, const QByteArray& bits)
{
    // Field 0 is the version, field 1 the modulus and field 2 the public exponent.
    if (privateFields.size() < 3 || privateFields[1].tag != INTEGER || privateFields[2].tag != INTEGER)
        return false;
    // The key is made of whole bytes, so the count of unused bits must be 0; it is skipped before
    // parsing.
    if (bits.isEmpty() || bits[0] != 0)
        return false;
    const auto key = soleElement(bits.mid(1));
    if (!key || key->tag != SEQUENCE)
        return false;
    const auto publicFields = elementsOf(key->content);
    if (!publicFields || publicFields->size() != 2)
        return false;
    // Comparing bytes is enough, because DER has exactly one encoding for an integer.
    return (*publicFields)[0].content == privateFields[1].content && (*publicFields)[1].content == privateFields[2].content;
}

// EC: the public point the private key carries is the certificate's.
bool ecKeyMatches(const std::vector<Element>& privateFields, const QByteArray& bits)
{
    // Searched by tag, not by position, since the curve parameters before the point are optional.
    for (const Element& field : privateFields) {
        if (field.tag != EC_PUBLIC_KEY)
            continue;
        const auto point = soleElement(field.content);
        return point && point->tag == BIT_STRING && point->content == bits;
    }
    // A key without its public point cannot be shown to be the certificate's.
    return false;
}

bool keyMatches(const QSslKey& privateKey, const QSslCertificate& certificate)
{
    const QSslKey publicKey = certificate.publicKey();
    if (publicKey.isNull() || publicKey.algorithm() != privateKey.algorithm())
        return false;
    const auto bits = publicKeyBits(publicKey.toDer());
    if (!bits)
        return false;
    const auto outer = soleElement(privateKey.toDer());
    if (!outer || outer->tag != SEQUENCE)
        return false;
    auto fields = elementsOf(outer->content);
    if (!fields)
        return false;
    if (const QByteArray inner = innerPrivateKey(*fields); !inner.isEmpty()) {
        const auto wrapped = soleElement(inner);
        if (!wrapped || wrapped->tag != SEQUENCE)
            return false;
        // From here on the fields are those of the RSA or EC key itself, whichever form the file
        // used.
        fields = elementsOf(wrapped->content);
        if (!fields)
            return false;
    }
    switch (privateKey.algorithm()) {
    case QSsl::Rsa:
        return rsaKeyMatches(*fields, *bits);
    case QSsl::Ec:
        return ecKeyMatches(*fields, *bits);
    default:
        return false;
    }
}

} // namespace ssl_certificate_check_detail

SslCertificateCheck::Result SslCertificateCheck::check(const QByteArray& pem, const QDateTime& now)
{
    using namespace ssl_certificate_check_detail;
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty() || certificates.front().isNull())
        return NoCertificate;
    // Only the first certificate is checked, so in a file with a chain the key's own certificate
    // must come first.
    const QSslCertificate& certificate = certificates.front();
    QSslKey key;
    // QSslKey must be told the algorithm, so each is tried in turn. No passphrase is given, so an
    // encrypted key stays null and ends as NoPrivateKey.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        key = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull())
        return NoPrivateKey;
    // Tested before the dates: an expired certificate with a foreign key is reported as
    // KeyMismatch.
    if (!keyMatches(key, certificate))
        return KeyMismatch;
    // Both limits are inclusive, so a time equal to either date is still valid.
    if (now < certificate.effectiveDate())
        return NotYetValid;
    if (now > certificate.expiryDate())
        return Expired;
    return Valid;
}

SslCertificateCheck::Result SslCertificateCheck::checkFile(const QString& path, const QDateTime& now,
                                                           QByteArray* content)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Unreadable;
    if (file.size() > MAX_FILE_SIZE)
        return TooLarge;
    // Asking for one byte above the limit reveals a file that grew after its size was taken.
    const QByteArray bytes = file.read(MAX_FILE_SIZE + 1);
    if (bytes.size() > MAX_FILE_SIZE)
        return TooLarge;
    const Result result = check(bytes, now);
    // Filled even when the check fails, so the caller has the very bytes that were judged; after
    // Unreadable or TooLarge it is left untouched.
    if (content)
        *content = bytes;
    return result;
}

QString SslCertificateCheck::message(Result result)
{
    switch (result) {
    case Valid:
        return QString();
    case Unreadable:
        return tr("The file cannot be read.");
    case TooLarge:
        return tr("The file is too large to be a certificate file.");
    case NoCertificate:
        return tr("The file holds no PEM certificate.");
    case NoPrivateKey:
        return tr("The file holds no unencrypted RSA or EC private key. Put the certificate and its private key "
                  "into one PEM file.");
    case KeyMismatch:
        return tr("The private key does not belong to the certificate.");
    case NotYetValid:
        return tr("The certificate is not valid yet.");
    case Expired:
        return tr("The certificate has expired.");
    }
    // Reached only by a value outside the listed results.
    return QString();
}
