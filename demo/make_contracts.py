#!/usr/bin/env python3
"""Writes demo/contracts.xml: the contract document the demo web service hands out.

The contracts belong to the demo database's customer (db/seed.sql): INN 7701234567,
KPP 770101001, personal accounts 20301 and 20302. "@YEAR@" stands for the year asked for;
the service puts the year in. Most contracts transfer cleanly; a few fail on transfer for a
reason the import log names (see FAULTS below). Run it again after changing it:
    python3 demo/make_contracts.py > demo/contracts.xml
"""
import random
from xml.sax.saxutils import escape, quoteattr

rnd = random.Random(2024)

CUSTOMER = dict(CUST_INN="7701234567", CUST_KPP="770101001",
                CUST_NAME="Государственное бюджетное учреждение «Городская поликлиника № 1»")

SUPPLIERS = [
    dict(code="ООО «Альфа-Снаб»", name="Общество с ограниченной ответственностью «Альфа-Снаб»",
         inn="7712345678", kpp="771201001", acc="40702810400000000001"),
    dict(code="ИП Петров И.С.", name="Индивидуальный предприниматель Петров Иван Сергеевич",
         inn="771234567890", kpp="", acc="40802810500000000003"),
    dict(code="АО «Бета-Сервис»", name="Акционерное общество «Бета-Сервис»",
         inn="7723456789", kpp="772301001", acc="40702810600000000004"),
]

# Subject, KCSR, KVR, KOSGU of a contract line (an element of SPECS).
SUBJECTS = [
    ("Поставка бумаги для офисной техники", "0110120590", "244", "310"),
    ("Оказание услуг связи (телефония и интернет)", "0110120590", "244", "221"),
    ("Техническое обслуживание медицинского оборудования", "0110120590", "244", "225"),
    ("Текущий ремонт кровли административного корпуса", "0110120590", "243", "225"),
    ("Поставка картриджей для принтеров", "0110120590", "244", "310"),
    ("Вывоз твёрдых коммунальных отходов", "0110120590", "244", "226"),
    ("Охрана здания и прилегающей территории", "0110120590", "244", "226"),
    ("Поставка мебели для кабинетов врачей", "0110120590", "244", "310"),
    ("Обучение персонала по охране труда", "0110120590", "244", "226"),
    ("Дезинфекция и дератизация помещений", "0110120590", "244", "225"),
    ("Поставка моющих и дезинфицирующих средств", "0110120590", "244", "310"),
    ("Сопровождение программного обеспечения «1С»", "0000000000", "244", "226"),
]

LOCMODS = ["EP44", "EP44", "EA44", "ZK44", "OK44", "EP223"]
REASONS = ["4", "5", "29", ""]

# Contract number -> what makes it fail on transfer (and the log text it gets).
FAULTS = {
    5: "DATE_TO",        # "Не указана дата окончания договора"
    9: "SUPP_INN",       # "Не определена организация-поставщик: не задан ИНН"
    12: "CLOSED_ACC",    # supplier's account is closed: "... не найден контрагент с ИНН ..."
    18: "KVSR",          # "Не определен код главы (КВСР) 803""
    22: "KOSGU",         # "Не определен код КОСГУ "999""
    26: "REG_DATE",      # "Не указана дата публикации(регистрации) договора"
    31: "CUST_LS",       # "Лицевой счет л/счет 20401 организации-заказчика не определен"
    34: "FACT",          # "Не определен код мероприятия "9.9.9""
}

COUNT = 36


def el(name, text):
    return "<%s>%s</%s>" % (name, escape(text), name) if text != "" else "<%s/>" % name


def money(kopecks, comma):
    text = "%d.%02d" % divmod(kopecks, 100)
    return text.replace(".", ",") if comma else text


def contract_line(fault, subject, kopecks, account):
    _, kcsr, kvr, kosgu = subject
    months = [0] * 12
    first = rnd.randrange(0, 6)
    spread = list(range(first, 12))
    share, rest = divmod(kopecks, len(spread))
    for m in spread:
        months[m] = share
    months[spread[-1]] += rest
    quarters = [sum(months[q * 3:q * 3 + 3]) for q in range(4)]
    comma = rnd.random() < 0.5
    out = ["<LINE>",
           el("DIRRECIP", "803" if fault == "KVSR" else "801"),
           el("FUNCLASS", "901"),
           el("PURPARTICLE", kcsr),
           el("EXPTYPE", kvr),
           el("ECONCLASS", "999" if fault == "KOSGU" else kosgu),
           el("BFPURPCODE", "9.9.9" if fault == "FACT" else rnd.choice(["1.2.3", "1.10.11", ""])),
           el("CUST_LS", "20401" if fault == "CUST_LS" else account)]
    out += [el("M%d_SUM" % (m + 1), money(v, comma)) for m, v in enumerate(months)]
    out += [el("Q%d_SUM" % (q + 1), money(v, comma)) for q, v in enumerate(quarters)]
    out += [el("YEAR_SUM", money(kopecks, comma)), "</LINE>"]
    return "".join(out)


def contract(n):
    fault = FAULTS.get(n)
    supplier = SUPPLIERS[n % len(SUPPLIERS)]
    subject = SUBJECTS[n % len(SUBJECTS)]
    account = "20302" if n % 5 == 0 else "20301"
    lines = rnd.choice([1, 2, 3, 3, 4])
    line_sums = [rnd.randrange(1500, 60000) * 100 + rnd.choice([0, 50, 99]) for _ in range(lines)]
    month = 1 + (n * 7) % 11
    day = 1 + (n * 11) % 27
    date = "@YEAR@-%02d-%02d" % (month, day)
    reason = REASONS[n % len(REASONS)]
    registered = reason != "4"
    number = ("01732000014@YEAR@%06d" % n) if registered else ("%d/@YEAR@-ЗП" % n)
    acc = "40702810400000000002" if fault == "CLOSED_ACC" else supplier["acc"]
    body = [
        el("DOC_NUMBER", number),
        el("DOC_DATE", date),
        el("DOC_SUMM", money(sum(line_sums), n % 2 == 0)),
        el("SUPP_CODE", supplier["code"]),
        el("DOC_SUBJ", subject[0] + (" (этап %d)" % (n % 3 + 1) if n % 4 == 0 else "")),
        el("DATE_FROM", date),
        el("DATE_TO", "" if fault == "DATE_TO" else "@YEAR@-12-31"),
        el("SUPP_INN", "" if fault == "SUPP_INN" else supplier["inn"]),
        el("SUPP_KPP", supplier["kpp"]),
        el("SUPP_ACC", acc),
        el("SUPP_NAME", supplier["name"]),
        el("CUST_INN", CUSTOMER["CUST_INN"]),
        el("CUST_KPP", CUSTOMER["CUST_KPP"]),
        el("CUST_ACC", account),
        el("CUST_NAME", CUSTOMER["CUST_NAME"]),
        el("EXCOREASON", reason),
        el("LOCMOD", LOCMODS[n % len(LOCMODS)]),
        el("REGISRT_NUMB", "27701234567@YEAR@%06d" % n if registered else ""),
        el("REG_DATE", "" if (fault == "REG_DATE" or not registered) else date),
    ]
    lines_xml = "<SPECS>" + "".join(contract_line(fault, subject, s, account) for s in line_sums) + "</SPECS>"
    return "  <CONTRACT ID=%s>\n    %s\n    %s\n  </CONTRACT>" % (
        quoteattr(str(5530000 + n)), "\n    ".join(body), lines_xml)


def main():
    print('<?xml version="1.0" encoding="UTF-8"?>')
    print("<RESULT>\n<STATUS>OK</STATUS>\n<MESSAGE>\n<CONTRACTS>")
    for n in range(1, COUNT + 1):
        print(contract(n))
    print("</CONTRACTS>\n</MESSAGE>\n</RESULT>")


if __name__ == "__main__":
    main()
