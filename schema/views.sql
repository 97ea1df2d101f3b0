-- The database's views, written once for both engines.
-- Each view starts with a line "view NAME" followed by its SELECT. Macros (@moment,
-- @day, @year, @month, @weekday, @monthname, @dayname, @timetext, @true, @false)
-- are expanded per engine by db::expandMacros.
--
-- A `zaman` column is the full moment of its row, so that a business day
-- (07:00 to 05:59 of the next day) selects exactly its own rows, evening and night included.
-- Divisions carry a 1.0 or 100.0 factor: SQLite stores whole amounts as integers.

-- ===== Open tables =====

-- Share of each hall in all open amounts, in percent (0..100), as the map's gauges count.
view Q_acikmasa
SELECT min(Q_ID) AS MDY_ID,
       hall_name,
       coalesce(sum(subtotal), 0) AS toplam,
       coalesce(sum(subtotal) * 100.0 / NULLIF(sum(sum(subtotal)) OVER (), 0), 0) AS oran
FROM Q_master_table
WHERE subtotal <> 0
GROUP BY hall_name

-- Quick codes and scale barcodes add the product with its group's printer department; a
-- group routed differently per hall takes the first department by name.
view Q_FAST_SALE
SELECT i.ADI, i.GRUP, g.CATEGORY, i.KODU, i.MALIYET, i.SFIYAT, i.SATNO, s.DEPARTMENT
FROM Q_ITEMS i
LEFT JOIN Q_Grups g ON g.GRUP = i.GRUP
LEFT JOIN (SELECT GRUP, min(DEPARTMENT) AS DEPARTMENT
           FROM Q_Admin_Second
           GROUP BY GRUP) s ON s.GRUP = i.GRUP
WHERE coalesce(i.SATNO, 0) <> 0 AND i.URUN = @true AND i.satis_dur = @false

-- The newest line by key, not the latest clock time, which would be wrong across midnight.
view Q_table_time
SELECT d.hall_name, d.sip_time AS sonsip, d.masa
FROM Q_master_detay d
JOIN (SELECT max(QD_ID) AS last_id
      FROM Q_master_detay
      GROUP BY hall_name, masa) l ON l.last_id = d.QD_ID

-- Discountable lines: the bill totals apply the percentage discount to this sum and read it
-- as one row per table, so a table whose lines are all exempt still gets its row, with 0.
view Q_master_detay_w_n
SELECT d.hall_name,
       sum(CASE WHEN x.KODU IS NULL THEN d.total ELSE 0 END) AS total,
       d.masa
FROM Q_master_detay d
LEFT JOIN (SELECT DISTINCT i.KODU
           FROM Q_ITEMS i
           JOIN Q_ITEMS_IND n ON n.ADI = i.ADI) x ON x.KODU = d.ReceteKodu
GROUP BY d.hall_name, d.masa

-- Exempt lines (product listed in Q_ITEMS_IND, matched by code so portions stay exempt):
-- added back after the discount; 0 on a table without exempt lines.
view Q_master_detay_w_y
SELECT d.hall_name,
       sum(CASE WHEN x.KODU IS NULL THEN 0 ELSE d.total END) AS total,
       d.masa
FROM Q_master_detay d
LEFT JOIN (SELECT DISTINCT i.KODU
           FROM Q_ITEMS i
           JOIN Q_ITEMS_IND n ON n.ADI = i.ADI) x ON x.KODU = d.ReceteKodu
GROUP BY d.hall_name, d.masa

view Q_master_detay_x
SELECT hall_name, categori, coalesce(sum(total), 0) AS total, masa
FROM Q_master_detay
GROUP BY hall_name, masa, categori

-- One row per open line, kept even when the product has no register department: the
-- register exchange must see that line and refuse the bill. toplam is the line's share of
-- the receipt, so that its sum over the table is the table's line total.
view Q_YAZARKASA_POS
SELECT d.total AS toplam, d.hall_name, d.masa, i.KDV, i.DEPARTMENT, y.KSM,
       d.ReceteAdi, d.adet, d.bfiyat, d.total, t.Adsno
FROM Q_master_detay d
LEFT JOIN Q_ITEMS i ON i.KODU = d.ReceteKodu
LEFT JOIN (SELECT DEPARTMENT, min(KSM) AS KSM
           FROM Q_yazarkasa_dep
           GROUP BY DEPARTMENT) y ON y.DEPARTMENT = i.DEPARTMENT
LEFT JOIN Q_master_table t ON t.hall_name = d.hall_name AND t.Masa = d.masa

view Q_waybil_detailsb
SELECT coalesce(sum(total), 0) AS subtotal, hall_name, masa, fatura
FROM Q_master_detay
GROUP BY hall_name, masa, fatura

-- ===== Closed bills =====

view Q_Ads
SELECT a.*, @moment(a.tarih, a.saat) AS zaman
FROM Q_adisyon a

view Q_ADSGUN
SELECT @dayname(tarih) AS Gun,
       coalesce(sum(ind), 0) AS indirim, coalesce(sum(servis), 0) AS servis,
       coalesce(sum(tutar), 0) AS tutar,
       count(DISTINCT adisyon) AS adstop,
       garson, islem
FROM Q_adisyon
WHERE islem IS NOT NULL
GROUP BY @dayname(tarih), garson, islem

view Q_ADSGUN2
SELECT coalesce(sum(ind), 0) AS indirim, coalesce(sum(servis), 0) AS servis,
       coalesce(sum(tutar), 0) AS tutar,
       count(DISTINCT adisyon) AS adstop,
       garson, @moment(tarih, saat) AS zaman
FROM Q_adisyon
WHERE islem IS NOT NULL
GROUP BY garson, @moment(tarih, saat)

view Q_ADSGUN3
SELECT @dayname(tarih) AS Gun, @year(tarih) AS yil,
       coalesce(sum(ind), 0) AS indirim, coalesce(sum(servis), 0) AS servis,
       coalesce(sum(tutar), 0) AS tutar,
       count(DISTINCT adisyon) AS adstop
FROM Q_adisyon
WHERE islem IS NOT NULL
GROUP BY @dayname(tarih), @year(tarih)

view Q_ADSAY
SELECT @monthname(tarih) AS Gun, @year(tarih) AS yil,
       coalesce(sum(ind), 0) AS indirim, coalesce(sum(servis), 0) AS servis,
       coalesce(sum(tutar), 0) AS tutar,
       count(DISTINCT adisyon) AS adstop
FROM Q_adisyon
WHERE islem IS NOT NULL
GROUP BY @monthname(tarih), @year(tarih)

-- Grouped by moment as well as by day, so that a business-day period still selects by zaman.
view Q_Ads_wai_islem
SELECT coalesce(sum(ind), 0) AS indirim, coalesce(sum(servis), 0) AS servis,
       coalesce(sum(tutar), 0) AS tutar,
       count(DISTINCT adisyon) AS adstop,
       garson, @moment(tarih, saat) AS zaman, islem, tarih
FROM Q_adisyon
WHERE islem IS NOT NULL
GROUP BY garson, islem, tarih, @moment(tarih, saat)

-- Each payment row is split over the VAT rates of the bill's products in proportion to their
-- amounts (service and cover follow the same split); a bill without product rows is one
-- row at rate 0. The moment is in the partition so that a period filter reaches the tables.
view Q_odemetipleri_kdv
SELECT r.tutar / (1 + r.KDVORAN / 100.0) AS NETFIYAT,
       r.tutar - r.tutar / (1 + r.KDVORAN / 100.0) AS KDVSI,
       r.KDVORAN, r.zaman, r.tarih, r.saat, r.ADS_NO, r.islem, r.adisyon, r.tutar
FROM (SELECT a.ADS_NO, a.adisyon, a.islem, a.tarih, a.saat,
             @moment(a.tarih, a.saat) AS zaman,
             coalesce(m.Kdv, 0) AS KDVORAN,
             a.tutar * CASE
                 WHEN sum(sum(m.Tutar)) OVER (PARTITION BY a.ADS_NO, @moment(a.tarih, a.saat)) <> 0
                 THEN sum(m.Tutar) * 1.0
                      / sum(sum(m.Tutar)) OVER (PARTITION BY a.ADS_NO, @moment(a.tarih, a.saat))
                 ELSE 1.0 / count(*) OVER (PARTITION BY a.ADS_NO, @moment(a.tarih, a.saat))
             END AS tutar
      FROM Q_adisyon a
      LEFT JOIN Q_Items_mov m ON m.adsno = a.adisyon AND m.urun = @true
      WHERE a.islem IS NOT NULL
      GROUP BY a.ADS_NO, a.adisyon, a.islem, a.tarih, a.saat, a.tutar, coalesce(m.Kdv, 0)) r

-- Sold products per bill by their group: alcoholic groups (xchol) count as alcohol only, so
-- that food, beverage and alcohol never overlap.
view Q_ADSY_FOOD
SELECT coalesce(sum(m.Tutar), 0) AS Tutar, m.adsno
FROM Q_Items_mov m
JOIN Q_Grups g ON g.GRUP = m.Grup
WHERE m.urun = @true AND m.Islem = 'Satış'
  AND g.CATEGORY = 'Yiyecek' AND coalesce(g.xchol, @false) = @false
GROUP BY m.adsno

view Q_ADSY_BEVE
SELECT coalesce(sum(m.Tutar), 0) AS Tutar, m.adsno
FROM Q_Items_mov m
JOIN Q_Grups g ON g.GRUP = m.Grup
WHERE m.urun = @true AND m.Islem = 'Satış'
  AND g.CATEGORY = 'İçecek' AND coalesce(g.xchol, @false) = @false
GROUP BY m.adsno

view Q_ADSY_ALCHL
SELECT coalesce(sum(m.Tutar), 0) AS Tutar, m.adsno
FROM Q_Items_mov m
JOIN Q_Grups g ON g.GRUP = m.Grup
WHERE m.urun = @true AND m.Islem = 'Satış' AND g.xchol = @true
GROUP BY m.adsno

-- tarih is the full payment moment, the column a period filters. A bill paid in several types
-- shares its food, beverage and alcohol amounts (and their discounts, list price less
-- amount) among its rows in proportion to each row's amount, so that sums stay right.
view Q_Pos_rapor
SELECT a.ADS_NO AS ID, @moment(a.tarih, a.saat) AS tarih, a.saat, a.islem, a.adisyon,
       a.kasiyer, a.cari, a.tutar, a.ind, a.servis, a.hall_name, a.kuver,
       coalesce(sum(CASE WHEN g.CATEGORY = 'Yiyecek' AND coalesce(g.xchol, @false) = @false
                         THEN m.Tutar ELSE 0 END), 0)
           * CASE WHEN sum(a.tutar) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat)) <> 0
                  THEN a.tutar * 1.0
                       / sum(a.tutar) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat))
                  ELSE 1.0 / count(*) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat))
             END AS yiyecek,
       coalesce(sum(CASE WHEN g.CATEGORY = 'İçecek' AND coalesce(g.xchol, @false) = @false
                         THEN m.Tutar ELSE 0 END), 0)
           * CASE WHEN sum(a.tutar) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat)) <> 0
                  THEN a.tutar * 1.0
                       / sum(a.tutar) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat))
                  ELSE 1.0 / count(*) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat))
             END AS icecek,
       coalesce(sum(CASE WHEN g.xchol = @true THEN m.Tutar ELSE 0 END), 0)
           * CASE WHEN sum(a.tutar) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat)) <> 0
                  THEN a.tutar * 1.0
                       / sum(a.tutar) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat))
                  ELSE 1.0 / count(*) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat))
             END AS alkol,
       coalesce(sum(CASE WHEN g.CATEGORY = 'İçecek' OR g.xchol = @true
                         THEN coalesce(m.Fiyat, 0) * coalesce(m.Adet, 0) - coalesce(m.Tutar, 0)
                         ELSE 0 END), 0)
           * CASE WHEN sum(a.tutar) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat)) <> 0
                  THEN a.tutar * 1.0
                       / sum(a.tutar) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat))
                  ELSE 1.0 / count(*) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat))
             END AS iceind,
       coalesce(sum(CASE WHEN g.CATEGORY = 'Yiyecek' AND coalesce(g.xchol, @false) = @false
                         THEN coalesce(m.Fiyat, 0) * coalesce(m.Adet, 0) - coalesce(m.Tutar, 0)
                         ELSE 0 END), 0)
           * CASE WHEN sum(a.tutar) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat)) <> 0
                  THEN a.tutar * 1.0
                       / sum(a.tutar) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat))
                  ELSE 1.0 / count(*) OVER (PARTITION BY a.adisyon, @moment(a.tarih, a.saat))
             END AS yiyeind
FROM Q_adisyon a
LEFT JOIN Q_Items_mov m ON m.adsno = a.adisyon AND m.urun = @true AND m.Islem = 'Satış'
LEFT JOIN Q_Grups g ON g.GRUP = m.Grup
WHERE a.islem IS NOT NULL
GROUP BY a.ADS_NO, a.tarih, a.saat, a.islem, a.adisyon, a.kasiyer, a.cari, a.tutar, a.ind,
         a.servis, a.hall_name, a.kuver

-- Tarih is the full moment (the report filters it by period); the template sums per day.
view Q_kuver
SELECT coalesce(sum(kuver), 0) AS kuver, @moment(tarih, saat) AS Tarih, hall_name AS Salon
FROM Q_adisyon
WHERE islem IS NOT NULL
GROUP BY @moment(tarih, saat), hall_name
HAVING sum(kuver) <> 0

-- ===== Cash movements =====

view Q_kasa_sorgu
SELECT HESADI, Q_odemetipi, Borc, Alacak, @moment(Tarih, Saat) AS zaman,
       KAYIT_NO, Tarih, Saat, Detay, Islem, AADI, ADEGIS
FROM Q_kasa_detay

-- Per desk and calendar day; a desk's balance is money in less money out.
view Q_kasagunluk
SELECT HESADI, @day(Tarih) AS Tarih,
       coalesce(sum(Borc), 0) AS Borc, coalesce(sum(Alacak), 0) AS Alacak,
       coalesce(sum(Alacak), 0) - coalesce(sum(Borc), 0) AS Bakiye
FROM Q_kasa_detay
GROUP BY HESADI, @day(Tarih)

-- A movement whose desk has no Q_Kasa row is still listed; Bakiye is the row's effect on the
-- desk balance. Here and in every view that adds or subtracts money, NULL money counts as 0.
view Q_Kasiyer_bakiye
SELECT @moment(k.Tarih, k.Saat) AS zaman, q.KASAADI, q.ACIKLAMA, k.HESADI, k.Tarih, k.Saat,
       k.Detay, k.Islem, k.Q_odemetipi, k.Borc, k.Alacak,
       coalesce(k.Alacak, 0) - coalesce(k.Borc, 0) AS Bakiye,
       k.CARIHESAP_ID, k.AHESAP, k.AADI, k.AGRUP
FROM Q_kasa_detay k
LEFT JOIN (SELECT KASAADI, min(ACIKLAMA) AS ACIKLAMA
           FROM Q_Kasa
           GROUP BY KASAADI) q ON q.KASAADI = k.HESADI

-- Expenses are the rows that carry CARIHESAP_ID.
view Q_Kasiyer_islem_MASRAF
SELECT @moment(k.Tarih, k.Saat) AS zaman, q.KASAADI, q.ACIKLAMA, k.HESADI, k.Tarih, k.Saat,
       k.Detay, k.Islem, k.Q_odemetipi, k.Borc, k.Alacak,
       coalesce(k.Alacak, 0) - coalesce(k.Borc, 0) AS Bakiye,
       k.CARIHESAP_ID, k.AHESAP, k.AADI, k.AGRUP
FROM Q_kasa_detay k
LEFT JOIN (SELECT KASAADI, min(ACIKLAMA) AS ACIKLAMA
           FROM Q_Kasa
           GROUP BY KASAADI) q ON q.KASAADI = k.HESADI
WHERE k.CARIHESAP_ID IS NOT NULL

-- Money taken in at the desk other than bill payments (those carry the bill number in ADEGIS).
view Q_Kasiyer_islem_TAHSIL
SELECT @moment(k.Tarih, k.Saat) AS zaman, q.KASAADI, q.ACIKLAMA, k.HESADI, k.Tarih, k.Saat,
       k.Detay, k.Islem, k.Q_odemetipi, k.Borc, k.Alacak,
       coalesce(k.Alacak, 0) - coalesce(k.Borc, 0) AS Bakiye,
       k.CARIHESAP_ID, k.AHESAP, k.AADI, k.AGRUP
FROM Q_kasa_detay k
LEFT JOIN (SELECT KASAADI, min(ACIKLAMA) AS ACIKLAMA
           FROM Q_Kasa
           GROUP BY KASAADI) q ON q.KASAADI = k.HESADI
WHERE k.CARIHESAP_ID IS NULL AND coalesce(k.Borc, 0) = 0 AND coalesce(k.Alacak, 0) <> 0
  AND coalesce(k.ADEGIS, 0) = 0

-- Tarih stays the calendar date: the expense screen lists the rows of one day by it.
view Q_Masraf_graf
SELECT @moment(Tarih, Saat) AS zaman, @monthname(Tarih) AS AYY, @dayname(Tarih) AS Gun,
       KAYIT_NO, CARIHESAP_ID, HESNO, HESADI, DOVIZ_ID, Grup, Saat, Tarih, Detay, Islem,
       Q_odemetipi, Borc, Alacak, Bakiye, SIRKET, AHESAP, AADI, AGRUP
FROM Q_kasa_detay
WHERE CARIHESAP_ID IS NOT NULL

-- Tarih is the full moment so that a business day selects its rows; the template sums per day.
view Q_Kasanet
SELECT @moment(Tarih, Saat) AS Tarih, HESADI, Q_odemetipi,
       coalesce(sum(Borc), 0) AS Borc, coalesce(sum(Alacak), 0) AS Alacak,
       coalesce(sum(Alacak), 0) - coalesce(sum(Borc), 0) AS Net
FROM Q_kasa_detay
GROUP BY @moment(Tarih, Saat), HESADI, Q_odemetipi

-- ===== Account movements =====

view Q_CUSTOMER_MOVE
SELECT d.*, @moment(d.Tarih, d.Saat) AS zaman
FROM Q_Customer_details d

-- A cash entry's account row carries the key of its cash row in CARIHESAP_ID; cari is the
-- account, HESADI the desk.
view Q_Customer_tahted
SELECT d.HESADI AS cari, k.HESADI, d.Q_odemetipi, d.Borc, d.Alacak,
       @moment(d.Tarih, d.Saat) AS zaman, d.HESNO, d.Detay
FROM Q_Customer_details d
JOIN Q_kasa_detay k ON k.KAYIT_NO = d.CARIHESAP_ID AND k.AHESAP = d.HESNO

-- Bills charged to an account: the charge row (Borc without Alacak); the hall's own row of the
-- same bill has both and is left out. The cashier is the one who closed the bill.
view Q_Customer_Kredi
SELECT d.HESADI, d.Borc, d.indirim, d.Alacak, a.kasiyer, @moment(d.Tarih, d.Saat) AS zaman,
       d.HESNO, d.ads, d.Salon
FROM Q_Customer_details d
LEFT JOIN Q_adisyon a ON a.adisyon = d.ads AND a.islem = 'KREDI'
WHERE d.Q_odemetipi = 'KREDI' AND coalesce(d.Borc, 0) <> coalesce(d.Alacak, 0)

-- Unpaid and complimentary movements are left out, as in the yearly totals. Ay names the
-- month; ayno orders it.
view Q_CUSTOMER_MONTHLY2
SELECT @monthname(Tarih) AS Ay, @year(Tarih) AS yil, HESNO, HESADI,
       coalesce(sum(Borc), 0) AS Borc, coalesce(sum(Alacak), 0) AS Alacak,
       coalesce(sum(indirim), 0) AS indirim,
       coalesce(sum(Borc), 0) - coalesce(sum(Alacak), 0) AS Bakiye,
       @month(Tarih) AS ayno
FROM Q_Customer_details
WHERE coalesce(Q_odemetipi, '') NOT IN ('ODENMEZ', 'IKRAM')
GROUP BY @year(Tarih), @month(Tarih), @monthname(Tarih), HESNO, HESADI

-- Not yet invoiced: charges without an invoice number.
view Q_invoice_open
SELECT @monthname(Tarih) AS Ay, @year(Tarih) AS yil, HESNO, HESADI, coalesce(sum(Borc), 0) AS Borc,
       @month(Tarih) AS ayno
FROM Q_Customer_details
WHERE coalesce(fno, '') = '' AND coalesce(Q_odemetipi, '') NOT IN ('ODENMEZ', 'IKRAM')
GROUP BY @year(Tarih), @month(Tarih), @monthname(Tarih), HESNO, HESADI
HAVING sum(Borc) <> 0

-- No invoice table is kept here: the view gives the invoice columns and no rows.
view Q_invoicev
SELECT CAST(NULL AS bigint) AS SiraNo, CAST(NULL AS varchar(20)) AS HESNO,
       CAST(NULL AS varchar(80)) AS HESADI, CAST(NULL AS varchar(15)) AS hesgrup,
       CAST(NULL AS varchar(20)) AS tur, CAST(NULL AS varchar(20)) AS Fno,
       CAST(NULL AS varchar(20)) AS fatno, CAST(NULL AS timestamp(3)) AS tarih,
       CAST(NULL AS varchar(10)) AS saat, CAST(NULL AS bigint) AS IrsaliyeNo,
       CAST(NULL AS varchar(20)) AS Department, CAST(NULL AS varchar(10)) AS Durum,
       CAST(NULL AS varchar(10)) AS Fgrup, CAST(NULL AS integer) AS Opsiyon,
       CAST(NULL AS numeric) AS iskonto, CAST(NULL AS numeric) AS Vadeoran,
       CAST(NULL AS numeric) AS VadeTutar, CAST(NULL AS numeric) AS KDV,
       CAST(NULL AS numeric) AS KDVTutar, CAST(NULL AS numeric) AS Tutar,
       CAST(NULL AS numeric) AS Toplam, CAST(NULL AS varchar(50)) AS emp,
       CAST(NULL AS timestamp(3)) AS kayit_tar, CAST(NULL AS varchar(10)) AS kayit_saat,
       CAST(NULL AS varchar(100)) AS ACK, CAST(NULL AS varchar(50)) AS odemetipi,
       CAST(NULL AS varchar(80)) AS KASAADI, CAST(NULL AS varchar(100)) AS PC_NAME,
       CAST(NULL AS varchar(100)) AS PC_USER, CAST(NULL AS varchar(100)) AS PC_TARIHI,
       CAST(NULL AS timestamp(3)) AS vadetar, CAST(NULL AS varchar(10)) AS sirket
WHERE 1 = 0

-- ===== Stock movements and products =====

-- The rows of the sold products themselves, not the recipe items they consumed.
view Q_ITEMS_MOVE_PRODUCT
SELECT m.*, @moment(m.tarih, m.Saat) AS zaman,
       m.Tutar / (1 + coalesce(m.Kdv, 0) / 100.0) AS kdvsiztutfat,
       m.Fiyat / (1 + coalesce(m.Kdv, 0) / 100.0) AS kdvsizfiyfat
FROM Q_Items_mov m
WHERE m.urun = @true

view Q_ITEMS_Move
SELECT m.*, @moment(m.tarih, m.Saat) AS zaman
FROM Q_Items_mov m

-- Product waste with the person who booked it. tarih is the full moment, the column the
-- report filters; the item rows of the recipe are in Q_zayi_tuketim.
view Q_urun_zayi
SELECT CAST(NULL AS bigint) AS S_ID, @moment(z.tarih, z.Saat) AS tarih, z.Saat,
       z.waiter, CAST(NULL AS varchar(20)) AS ozet, CAST(NULL AS varchar(20)) AS fno,
       CAST(NULL AS varchar(20)) AS irsno, CAST(NULL AS varchar(20)) AS receno, z.Islem,
       CAST(NULL AS varchar(20)) AS HESNO, CAST(NULL AS varchar(80)) AS HESADI,
       CAST(NULL AS varchar(15)) AS hesgrup, z.StokKodu, z.StokAdi, z.Grup, z.department,
       z.Olcu, z.Birim, z.BIRIMMIK, CAST(NULL AS varchar(10)) AS AMBMIKTAR, z.Adet,
       0 AS Giren, 0 AS Cikan, z.Adet AS Zayi, 0 AS tuketim, z.urun, z.Maliyet, z.Fiyat,
       z.Tutar, CAST(NULL AS numeric) AS Kdv, CAST(NULL AS numeric) AS KdvTutari,
       CAST(NULL AS numeric) AS Vade, CAST(NULL AS numeric) AS afiyat,
       CAST(NULL AS varchar(100)) AS PC_NAME, CAST(NULL AS varchar(100)) AS PC_USER,
       CAST(NULL AS varchar(100)) AS PC_TARIHI, z.waiter AS pers,
       CAST(NULL AS varchar(10)) AS sirket,
       CAST(@moment(z.tarih, z.Saat) AS varchar(100)) AS zaman
FROM Q_Items_zayi z

-- Staff meals: products of unpaid or complimentary bills booked on a named account (a
-- walk-in's movements carry the group 'Kasa').
view Q_zayipersonel
SELECT @moment(m.tarih, m.Saat) AS zaman, g.GRUP AS GRUPLAR, g.CATEGORY AS YIYEICE,
       m.S_ID, m.tarih, m.Saat, m.waiter, m.ozet, m.fno, m.irsno, m.receno, m.Islem,
       m.HESNO, m.HESADI, m.hesgrup, m.StokKodu, m.StokAdi, m.Grup, m.department, m.Olcu,
       m.Birim, m.BIRIMMIK, m.AMBMIKTAR, m.Adet, m.Giren, m.Cikan, m.Zayi, m.tuketim,
       m.urun, m.Maliyet, m.Fiyat, m.Tutar, m.Kdv, m.KdvTutari, m.Vade, m.afiyat,
       m.hall_name, m.adsno, m.uretno
FROM Q_Items_mov m
LEFT JOIN Q_Grups g ON g.GRUP = m.Grup
WHERE m.urun = @true AND m.Islem IN ('ODENMEZ', 'IKRAM') AND coalesce(m.hesgrup, '') <> 'Kasa'

-- Items of unpaid and complimentary bills; such a bill has one Q_adisyon row of its kind.
view Q_Odenmez
SELECT @moment(m.tarih, m.Saat) AS zaman, m.adsno AS adisyon, m.*,
       m.Tutar / (1 + coalesce(m.Kdv, 0) / 100.0) AS kdvsiztutfat,
       m.Fiyat / (1 + coalesce(m.Kdv, 0) / 100.0) AS kdvsizfiyfat,
       b.masa
FROM Q_Items_mov m
LEFT JOIN Q_adisyon b ON b.adisyon = m.adsno AND b.islem = m.Islem
WHERE m.Islem IN ('ODENMEZ', 'IKRAM')

-- SFIYAT is the product's list price, SFIYAT1 the list value of the quantity, Expr1 the
-- bill's waiter and urunmu the product's sale flag.
view Q_Odenmez_ikramS
SELECT @moment(m.tarih, m.Saat) AS zaman, g.GRUP AS GRUPLAR, g.CATEGORY AS YIYEICE, m.*,
       i.SFIYAT, i.SFIYAT * m.Adet AS SFIYAT1, b.garson AS Expr1, i.URUN AS urunmu
FROM Q_Items_mov m
LEFT JOIN Q_Grups g ON g.GRUP = m.Grup
LEFT JOIN Q_ITEMS i ON i.KODU = m.StokKodu
LEFT JOIN Q_adisyon b ON b.adisyon = m.adsno AND b.islem = m.Islem
WHERE m.urun = @true AND m.Islem IN ('ODENMEZ', 'IKRAM')

-- tarih, the movement's day, lets a period's reports find their rows by its index.
view Q_URUN_SAT_KDV
SELECT m.Grup, g.CATEGORY AS Kategori, m.StokAdi AS Urun, m.Maliyet, m.Tutar, m.Adet,
       m.Tutar / (1 + coalesce(m.Kdv, 0) / 100.0) AS NETFIYAT,
       m.Tutar - m.Tutar / (1 + coalesce(m.Kdv, 0) / 100.0) AS KDVSI,
       @moment(m.tarih, m.Saat) AS zaman, m.tarih
FROM Q_Items_mov m
LEFT JOIN Q_Grups g ON g.GRUP = m.Grup
WHERE m.urun = @true AND m.Islem = 'Satış'

-- tarih, the movement's day, lets a period's reports find their rows by its index.
view Q_yiyecek_icecek_grup
SELECT m.Tutar, g.CATEGORY, m.Grup AS GRUP, m.department, @moment(m.tarih, m.Saat) AS zaman,
       m.StokKodu, m.StokAdi, m.Adet, m.hall_name, m.tarih
FROM Q_Items_mov m
LEFT JOIN Q_Grups g ON g.GRUP = m.Grup
WHERE m.urun = @true AND m.Islem = 'Satış'

-- Sold quantities and amounts per product and moment (Tarih, the column the report filters);
-- ortfiyat is the average price actually charged. Gun, the movement's day, lets a period's
-- report find its rows by the day's index.
view Q_cikan_urun_ort
SELECT @moment(tarih, Saat) AS Tarih, StokKodu, StokAdi, Grup,
       coalesce(sum(Adet), 0) AS Adet, coalesce(sum(Tutar), 0) AS Tutar,
       CASE WHEN sum(Adet) <> 0 THEN sum(Tutar) * 1.0 / sum(Adet) END AS ortfiyat,
       tarih AS Gun
FROM Q_Items_mov
WHERE urun = @true AND Islem = 'Satış'
GROUP BY @moment(tarih, Saat), tarih, StokKodu, StokAdi, Grup

view Q_zayi_tuketim
SELECT @moment(tarih, Saat) AS zaman, S_ID AS Z_ID, StokKodu, StokAdi, Grup, department, Olcu,
       Birim, BIRIMMIK, AMBMIKTAR, Adet, Zayi, tuketim, tarih, Saat AS saat, waiter AS emp,
       @moment(tarih, Saat) AS kayittar, Fiyat, Tutar, KdvTutari
FROM Q_Items_mov
WHERE Zayi <> 0 OR tuketim <> 0

-- Items kept in stock: anything not sold as a product, and sold products flagged as stock.
view Q_KALANS
SELECT s.StokKodu, i.ADI, i.AFIYAT, i.GRUP, s.department, s.giren, s.cikan, s.zayi,
       s.giren - s.cikan - s.zayi AS kalan, i.AMBMIKTAR
FROM (SELECT StokKodu, department,
             coalesce(sum(Giren), 0) AS giren, coalesce(sum(Cikan), 0) AS cikan,
             coalesce(sum(Zayi), 0) AS zayi
      FROM Q_Items_mov
      GROUP BY StokKodu, department) s
JOIN Q_ITEMS i ON i.KODU = s.StokKodu
WHERE i.URUN = @false OR i.STOK = @true

view Q_YARIMAMULKALAN
SELECT s.StokKodu, i.ADI, i.AFIYAT, i.GRUP, s.department, s.giren, s.cikan, s.zayi,
       s.giren - s.cikan - s.zayi AS kalan, i.AMBMIKTAR
FROM (SELECT StokKodu, department,
             coalesce(sum(Giren), 0) AS giren, coalesce(sum(Cikan), 0) AS cikan,
             coalesce(sum(Zayi), 0) AS zayi
      FROM Q_Items_mov
      GROUP BY StokKodu, department) s
JOIN Q_ITEMS i ON i.KODU = s.StokKodu
WHERE i.YARIMAMUL = @true

-- Stock on hand with its purchase value and the shortfall below the minimum quantity.
view Q_Stock_Analiz
SELECT k.StokKodu, k.ADI, k.GRUP, k.department, k.AMBMIKTAR, k.giren, k.cikan, k.zayi,
       k.kalan, k.AFIYAT, k.kalan * k.AFIYAT AS tutar, i.MIN_MIK,
       CASE WHEN k.kalan < i.MIN_MIK THEN i.MIN_MIK - k.kalan ELSE 0 END AS eksik
FROM Q_KALANS k
JOIN Q_ITEMS i ON i.KODU = k.StokKodu

-- COST is the cost as a percentage of the price without VAT.
view Q_PRA_COST
SELECT i.ADI, i.GRUP, g.CATEGORY, i.KODU, i.KDV, i.MALIYET, i.SFIYAT,
       i.SFIYAT - i.SFIYAT / (1 + coalesce(i.KDV, 0) / 100.0) AS KDVBUL,
       i.SFIYAT / (1 + coalesce(i.KDV, 0) / 100.0) AS KDVSIZFIYAT,
       CASE WHEN i.SFIYAT <> 0
            THEN i.MALIYET * 100.0 / (i.SFIYAT / (1 + coalesce(i.KDV, 0) / 100.0))
       END AS COST
FROM Q_ITEMS i
LEFT JOIN Q_Grups g ON g.GRUP = i.GRUP
WHERE i.URUN = @true

-- Products without a recipe, whose cost is typed by hand rather than built from their items.
view Q_PRA_COST_HANDLE
SELECT i.ADI, i.GRUP, g.CATEGORY, i.KODU, i.KDV, i.MALIYET, i.SFIYAT,
       i.SFIYAT - i.SFIYAT / (1 + coalesce(i.KDV, 0) / 100.0) AS KDVBUL,
       i.SFIYAT / (1 + coalesce(i.KDV, 0) / 100.0) AS KDVSIZFIYAT,
       CASE WHEN i.SFIYAT <> 0
            THEN i.MALIYET * 100.0 / (i.SFIYAT / (1 + coalesce(i.KDV, 0) / 100.0))
       END AS COST
FROM Q_ITEMS i
LEFT JOIN Q_Grups g ON g.GRUP = i.GRUP
WHERE i.URUN = @true
  AND NOT EXISTS (SELECT 1 FROM Q_ITEMS_DETAY r WHERE r.ReceteKodu = i.KODU)

view Q_Urunler_maldesc
SELECT i.ADI, i.GRUP, g.CATEGORY, i.KODU, i.MALIYET, i.SFIYAT
FROM Q_ITEMS i
LEFT JOIN Q_Grups g ON g.GRUP = i.GRUP
WHERE i.URUN = @true
ORDER BY i.MALIYET DESC, i.KODU

-- ===== Void log =====

view Q_iadeler
SELECT @moment(GUN, ZAMAN) AS zaman, garson, sebep, URUN_ADI, ADET, deta
FROM Q_bugs
WHERE sebep = 'Iade'

-- Cancelled settled bills, and tables cancelled after all their lines were returned.
view Q_ads_iptal
SELECT @moment(GUN, ZAMAN) AS zaman, S_ID, GUN, ZAMAN AS Expr1, garson, username, hall_name,
       masa, total, adisyon, sebep, URUN_ADI
FROM Q_bugs
WHERE sebep IN ('Adisyon Iptal', 'Masa Iptal--Iade')
