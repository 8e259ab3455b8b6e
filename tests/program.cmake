# A relay whose OCR program does not exist, for the failures of a missing one.
relay_program(relay_missing_ocr "/nonexistent/tesseract-ocr/tesseract")
