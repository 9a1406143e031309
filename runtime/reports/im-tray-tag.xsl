<?xml version="1.0" encoding="UTF-8"?>
<!-- Tray tags as labels of 4 by 2.5 inches, eight to a letter sheet: each
     tag is one flow of placed block containers holding one-line blocks; the
     tray barcode is Code 128 font text. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/im-tray-tags">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="tag" page-width="4in" page-height="2.5in">
          <fo:region-body margin="0.1in"/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="tag">
        <xsl:apply-templates select="im-tray-tag"/>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <!-- An official tag: container, mailing, destination, entry office, barcode. -->
  <xsl:template match="im-tray-tag">
    <fo:flow flow-name="xsl-region-body">
      <fo:block-container left="0in" top="0in" width="1.8in" height="0.8in">
        <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area"/><xsl:with-param name="size" select="'12pt'"/></xsl:call-template>
        <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-2"/></xsl:call-template>
        <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-6[1]"/></xsl:call-template>
        <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-3"/></xsl:call-template>
      </fo:block-container>
      <fo:block-container left="1.9in" top="0in" width="1.9in" height="0.8in">
        <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-4"/></xsl:call-template>
        <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-5"/></xsl:call-template>
        <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-7"/></xsl:call-template>
        <xsl:call-template name="pallet"/>
      </fo:block-container>
      <fo:block-container left="0in" top="0.8in" width="3.8in" height="0.8in">
        <xsl:call-template name="line"><xsl:with-param name="text" select="concat(destination, '  ', zip3or5, '  ', route)"/><xsl:with-param name="size" select="'12pt'"/></xsl:call-template>
        <xsl:call-template name="line"><xsl:with-param name="text" select="cin-description"/><xsl:with-param name="size" select="'11pt'"/></xsl:call-template>
        <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-name-city-state"/></xsl:call-template>
      </fo:block-container>
      <fo:block-container left="0in" top="1.6in" width="3.8in" height="0.7in">
        <xsl:if test="normalize-space(tray-bc-128c) != ''">
          <fo:block font-family="IDAutomationC128L" font-size="14pt" text-align="center"><xsl:value-of select="tray-bc-128c"/></fo:block>
        </xsl:if>
        <xsl:call-template name="line"><xsl:with-param name="text" select="tray-bc-128c-readable"/><xsl:with-param name="align" select="'center'"/></xsl:call-template>
      </fo:block-container>
    </fo:flow>
  </xsl:template>

  <!-- An unofficial tag: its six lines, for the mailer's own use. -->
  <xsl:template match="im-tray-tag[USTT-1]">
    <fo:flow flow-name="xsl-region-body">
      <fo:block-container left="0in" top="0.2in" width="3.8in" height="2in">
        <xsl:for-each select="USTT-1 | USTT-2 | USTT-3 | USTT-4 | USTT-45 | USTT-5 | USTT-6">
          <xsl:call-template name="line"><xsl:with-param name="text" select="."/><xsl:with-param name="size" select="'10pt'"/></xsl:call-template>
        </xsl:for-each>
      </fo:block-container>
    </fo:flow>
  </xsl:template>

  <!-- The pallet line; the combined and palletized variant prints it larger. -->
  <xsl:template name="pallet">
    <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-8"/></xsl:call-template>
  </xsl:template>

  <!-- One line of text; nothing for an empty element. -->
  <xsl:template name="line">
    <xsl:param name="text"/>
    <xsl:param name="size" select="'8pt'"/>
    <xsl:param name="align" select="'left'"/>
    <xsl:if test="normalize-space($text) != ''">
      <fo:block font-family="Arial" font-size="{$size}" text-align="{$align}"><xsl:value-of select="normalize-space($text)"/></fo:block>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
