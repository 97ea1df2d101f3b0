# Bill printing: the "Adisyon" action, the page printers' layouts and their paced writing.
target_sources(kavrano_billing PRIVATE
  bill_printing.cpp bill_printing.h
  page_layouts.cpp page_layouts.h
  paced_print.cpp paced_print.h
)
