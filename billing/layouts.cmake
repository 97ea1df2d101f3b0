# layouts: the receipt printers' bills and the closing receipt, as bytes.
target_sources(kavrano_billing PRIVATE bill_layouts.h bill_layouts.cpp)
