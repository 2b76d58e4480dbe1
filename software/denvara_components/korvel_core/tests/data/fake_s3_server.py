#!/usr/bin/env python3
"""A fake S3 object store on 127.0.0.1 for the upload tests and benchmark.

Every request's SigV4 signature is recomputed with botocore from the request exactly as it
arrived (method, raw path and query, the signed headers) and compared with the client's.
Objects are not kept: each part's MD5 and size are, and a finished object is reported with
its size and ETag (the MD5 of a single PUT; for a multipart upload the MD5 of the parts'
MD5s, a dash and the part count, as S3 writes it).

With --reference it serves nothing and signs the requests it reads from stdin instead.

Output: one JSON line per event on stdout; the first is {"event": "listening", "port": N}.
Every event of a request is reported before it is answered; GET /.marker reports "marker".
Faults: --fault OPERATION:KIND[:COUNT] answers the first COUNT (default 1) matching requests
with KIND instead. OPERATION is put, initiate, part, partN (part number N), complete, abort.
KIND is 503 (ServiceUnavailable), SlowDown, InternalError (500, not retried), AccessDenied
(403), ErrorBody (200 with an S3 error document), NoUploadId, NoETag.
--skew SECONDS sets the server's clock ahead; requests more than 15 minutes off are answered
RequestTimeTooSkewed with the server's Date.
"""

import argparse
import calendar
import email.utils
import hashlib
import json
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit

from botocore.auth import S3SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

ARGS = None
LOCK = threading.Lock()
FAULTS = []  # [operation, kind, remaining]
# A request to this path is no store operation: it only reports the event "marker".
MARKER_PATH = "/.marker"
UPLOADS = {}  # upload id -> {part number: (md5 hex, size)}
UPLOAD_COUNTER = [0]


def report(**event):
    with LOCK:
        sys.stdout.write(json.dumps(event) + "\n")
        sys.stdout.flush()


def take_fault(operation, part_number):
    with LOCK:
        for fault in FAULTS:
            name, kind, remaining = fault
            if remaining <= 0:
                continue
            if name == operation or (operation == "part" and name == "part%d" % part_number):
                fault[2] -= 1
                return kind
    return None


def error_document(code, message):
    return ("<Error><Code>%s</Code><Message>%s</Message><RequestId>fake</RequestId></Error>" % (code, message)).encode()


def reference_signing(method, raw_path, headers, signed_names):
    """botocore's canonical request, string to sign and Authorization header for a request
    as it goes over the wire (raw path and query, lower-case header names)."""
    credentials = Credentials(ARGS.access_key, ARGS.secret_key)
    auth = S3SigV4Auth(credentials, "s3", ARGS.region)
    request = AWSRequest(method=method, url="https://" + headers.get("host", "") + raw_path,
                         headers={name: headers.get(name, "") for name in signed_names})
    request.context["timestamp"] = headers.get("x-amz-date", "")
    canonical = auth.canonical_request(request)
    string_to_sign = auth.string_to_sign(request, canonical)
    signature = auth.signature(string_to_sign, request)
    scope = "%s/%s/s3/aws4_request" % (headers.get("x-amz-date", "")[:8], ARGS.region)
    authorization = "AWS4-HMAC-SHA256 Credential=%s/%s,SignedHeaders=%s,Signature=%s" % (
        ARGS.access_key, scope, ";".join(signed_names), signature)
    return canonical, string_to_sign, authorization


def expected_authorization(method, raw_path, headers, signed_names):
    return reference_signing(method, raw_path, headers, signed_names)[2]


def run_reference():
    """Reads one JSON request a line ({method, path, headers, signedHeaders}) and writes
    botocore's signing of it as one JSON line."""
    for line in sys.stdin:
        if not line.strip():
            continue
        request = json.loads(line)
        headers = {name.lower(): value for name, value in request["headers"].items()}
        canonical, string_to_sign, authorization = reference_signing(
            request["method"], request["path"], headers, request["signedHeaders"])
        print(json.dumps({"canonicalRequest": canonical, "stringToSign": string_to_sign,
                          "authorization": authorization}))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # quiet: events go to stdout as JSON
        pass

    def date_time_string(self, timestamp=None):
        # The Date header of every answer tells the server's own, possibly skewed, clock.
        return email.utils.formatdate(time.time() + ARGS.skew, usegmt=True)

    def answer(self, status, body=b"", headers=None):
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length else b""
        if self.command == "GET" and self.path == MARKER_PATH:
            # The test's marker: reported after every event of a request answered before it.
            report(event="marker")
            self.answer(200)
            return
        parts = urlsplit(self.path)
        query = dict(parse_qsl(parts.query, keep_blank_values=True))
        headers = {name.lower(): value for name, value in self.headers.items()}
        part_number = int(query.get("partNumber", "0") or "0")
        if self.command == "PUT" and "partNumber" in query:
            operation = "part"
        elif self.command == "PUT":
            operation = "put"
        elif self.command == "POST" and "uploads" in query:
            operation = "initiate"
        elif self.command == "POST" and "uploadId" in query:
            operation = "complete"
        elif self.command == "DELETE" and "uploadId" in query:
            operation = "abort"
        else:
            operation = "unknown"

        event = {"event": "request", "operation": operation, "method": self.command, "path": parts.path,
                 "query": parts.query, "host": headers.get("host", ""), "size": len(body),
                 "partNumber": part_number, "uploadId": query.get("uploadId"),
                 "contentType": headers.get("content-type"), "amzDate": headers.get("x-amz-date", "")}

        # The clock first, as the store does: a stale request is refused before its signature.
        now = time.time() + ARGS.skew
        amz_date = headers.get("x-amz-date", "")
        try:
            signed_at = calendar.timegm(time.strptime(amz_date, "%Y%m%dT%H%M%SZ"))
        except ValueError:
            signed_at = 0
        if abs(now - signed_at) > 15 * 60:
            event["answer"] = "RequestTimeTooSkewed"
            report(**event)
            self.answer(403, error_document("RequestTimeTooSkewed", "skewed"))
            return

        authorization = headers.get("authorization", "")
        signed_names = []
        for item in authorization.split(","):
            if item.startswith("SignedHeaders="):
                signed_names = item[len("SignedHeaders="):].split(";")
        # As the store: these must be signed. The network layer gives a body-less POST a content
        # type of its own after signing, which the store then ignores; the completion's own
        # content type must be signed.
        required = {"host", "x-amz-date", "x-amz-content-sha256"}
        if operation == "complete":
            required.add("content-type")
        expected = expected_authorization(self.command, self.path, headers, signed_names)
        signature_ok = required <= set(signed_names) and authorization == expected \
            and headers.get("host", "").endswith(ARGS.host_suffix)
        event["signature"] = "ok" if signature_ok else "bad"
        if not signature_ok:
            event["expected"] = expected
            event["received"] = authorization
            report(**event)
            self.answer(403, error_document("SignatureDoesNotMatch", "signature"))
            return

        fault = take_fault(operation, part_number)
        event["answer"] = fault or "ok"
        report(**event)
        if fault == "503":
            self.answer(503, error_document("ServiceUnavailable", "busy"))
        elif fault == "SlowDown":
            self.answer(503, error_document("SlowDown", "slow down"))
        elif fault == "InternalError":
            self.answer(500, error_document("InternalError", "internal"))
        elif fault == "AccessDenied":
            self.answer(403, error_document("AccessDenied", "denied"))
        elif fault == "ErrorBody":
            self.answer(200, error_document("InternalError", "failed after 200"))
        elif operation == "put":
            md5 = hashlib.md5(body).hexdigest()
            report(event="object", kind="single", path=parts.path, size=len(body), etag=md5)
            self.answer(200, b"", {"ETag": '"%s"' % md5})
        elif operation == "initiate":
            with LOCK:
                UPLOAD_COUNTER[0] += 1
                # Characters that need percent-encoding in a query value.
                upload_id = "up+%d/x=y~" % UPLOAD_COUNTER[0]
                UPLOADS[upload_id] = {}
            if fault == "NoUploadId":
                upload_id = ""
            xml = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<InitiateMultipartUploadResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                   "<Bucket>b</Bucket><Key>k</Key><UploadId>%s</UploadId></InitiateMultipartUploadResult>" % upload_id)
            self.answer(200, xml.encode())
        elif operation == "part":
            upload = UPLOADS.get(query.get("uploadId"))
            if upload is None:
                self.answer(404, error_document("NoSuchUpload", "no such upload"))
                return
            md5 = hashlib.md5(body).hexdigest()
            with LOCK:
                upload[part_number] = (md5, len(body))
            self.answer(200, b"", {} if fault == "NoETag" else {"ETag": '"%s"' % md5})
        elif operation == "complete":
            self.complete(query.get("uploadId"), body, parts.path)
        elif operation == "abort":
            with LOCK:
                UPLOADS.pop(query.get("uploadId"), None)
            report(event="aborted", uploadId=query.get("uploadId"))
            self.answer(204)
        else:
            self.answer(400, error_document("InvalidRequest", "unknown request"))

    def complete(self, upload_id, body, path):
        upload = UPLOADS.get(upload_id)
        if upload is None:
            self.answer(404, error_document("NoSuchUpload", "no such upload"))
            return
        listed = [(int(part.findtext("PartNumber")), part.findtext("ETag"))
                  for part in ElementTree.fromstring(body).findall("Part")]
        numbers = [number for number, _ in listed]
        if numbers != sorted(numbers) or numbers != sorted(upload):
            self.answer(400, error_document("InvalidPartOrder", "parts out of order or missing"))
            return
        for number, etag in listed:
            if etag != '"%s"' % upload[number][0]:
                self.answer(400, error_document("InvalidPart", "wrong ETag"))
                return
        digest = hashlib.md5(b"".join(bytes.fromhex(upload[number][0]) for number in numbers)).hexdigest()
        size = sum(upload[number][1] for number in numbers)
        with LOCK:
            UPLOADS.pop(upload_id, None)
        report(event="object", kind="multipart", path=path, size=size, etag="%s-%d" % (digest, len(numbers)),
               parts=[upload[number][1] for number in numbers])
        self.answer(200, b"<CompleteMultipartUploadResult><ETag>x</ETag></CompleteMultipartUploadResult>")

    do_PUT = handle_any
    do_POST = handle_any
    do_DELETE = handle_any
    do_GET = handle_any


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--access-key", required=True)
    parser.add_argument("--secret-key", required=True)
    parser.add_argument("--host-suffix", required=True)
    parser.add_argument("--region", default="eu-west-2")
    parser.add_argument("--skew", type=float, default=0)
    parser.add_argument("--fault", action="append", default=[])
    parser.add_argument("--reference", action="store_true", help="sign requests read from stdin, serve nothing")
    ARGS = parser.parse_args()
    if ARGS.reference:
        run_reference()
        return
    for fault in ARGS.fault:
        pieces = fault.split(":")
        FAULTS.append([pieces[0], pieces[1], int(pieces[2]) if len(pieces) > 2 else 1])
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    report(event="listening", port=server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
